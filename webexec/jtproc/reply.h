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

// "[code] message" from the error table.
std::string getErrMsg(int code);

// & " ' < > as entities, in that order; nothing else changes.
std::string getSafeHTML(std::string_view text);

// The four message-box forms of the page script.
enum class DialogForm { A, B, C, D };
std::string dialogLine(DialogForm form, int code);

}  // namespace jtproc
