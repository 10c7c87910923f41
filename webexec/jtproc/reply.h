// What the step handlers send to the participant's page: the framed page reply, dialog lines,
// the participant-facing error texts and HTML escaping.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace jtproc {

// The script and HTML lines of one request.
struct PageLines {
  std::vector<std::string> scriptLines;
  std::vector<std::string> htmlLines;
};

// The count of script lines, then every script line and every HTML line, each after one CR.
std::string framePageReply(const PageLines& lines);

// The codes of the error table.
inline constexpr int kErrNoServer = 1001;
inline constexpr int kErrServerReply = 1002;
inline constexpr int kErrWrongLogin = 2004;
inline constexpr int kErrSubjectsInvalid = 2005;
inline constexpr int kErrSessionGone = 2202;
inline constexpr int kErrLoginEmpty = 2203;
inline constexpr int kErrAlreadyInExam = 2901;
inline constexpr int kErrNoBank = 3001;
inline constexpr int kErrBankCorrupt = 3002;
inline constexpr int kErrNoAccess = 3111;
inline constexpr int kErrNoSchedule = 3112;
inline constexpr int kErrNoValidation = 3121;
// The session could not be stored, or another request of it is still at work: "the exam session
// cannot be validated", with the restart dialog, so the page reloads what is stored.
inline constexpr int kErrSessionNotStored = kErrNoValidation;
inline constexpr int kErrInPractice = 3213;
inline constexpr int kErrInExam = 3214;
inline constexpr int kErrTimeOver = 3215;
inline constexpr int kErrVersion = 4001;
inline constexpr int kErrNotFound = 4203;

// "[code] message" from the error table.
std::string getErrMsg(int code);

// & " ' < > as entities, in that order; nothing else changes.
std::string getSafeHTML(std::string_view text);

// The four message-box forms of the page script.
enum class DialogForm { A, B, C, D };
std::string dialogLine(DialogForm form, int code);

}  // namespace jtproc
