// Result posts that the site exam server never acknowledged, kept on disk so that they can be
// sent again later: one sealed file per finished exam in tmp/jtunsent of the web root.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace common {

struct UnsentResult {
  std::int32_t idPusat = -1;  // centre id (query field idx)
  std::string tiket;          // ticket (query field param)
  std::string payload;        // save payload, JSON text (sent hex-encoded in `load`)
  std::string res;            // the twelve counts, as sent
  std::string idLogin;        // for the operator
  std::int64_t finishedAt = 0;
};

// Folder of the unsent results below a web root.
std::string unsentResultFolder(const std::string& webRoot);

// Writes the result whole (temporary file, then rename) sealed with the session key. False and a
// log line when it cannot be written.
bool keepUnsentResult(const std::string& webRoot, const std::string& sessionKey, const UnsentResult& result);

// A question set that could not be counted at its finish, kept whole (sealed with the session
// key) as "<time>-<pid>-<random>.unc" for the operator: it is not sent again by itself.
struct UncountedExam {
  std::int32_t idPusat = -1;
  std::string tiket;
  std::string soal;    // the question set as JSON text, answers included
  std::string reason;  // why it could not be counted
  std::string idLogin;
  std::int64_t finishedAt = 0;
};
bool keepUncountedExam(const std::string& webRoot, const std::string& sessionKey, const UncountedExam& exam);
bool readUncountedExam(const std::string& text, const std::string& sessionKey, UncountedExam& exam);

// What became of a ticket's result, stored as an empty file in tmp/jtposted named by the ticket's
// digest, so that no ticket's result leaves this site twice: Posted once the site exam server
// said "ok", Kept once a kept copy is on disk.
enum class ResultFate { None, Posted, Kept };
std::string resultFateFolder(const std::string& webRoot);
// Stores the fate durably (file and folder flushed). False when it cannot.
bool storeResultFate(const std::string& webRoot, const std::string& tiket, ResultFate fate);
ResultFate resultFateOf(const std::string& webRoot, const std::string& tiket);

// The end time of a ticket's running exam that a logout or a login took out of its session at
// this site, stored beside the fate marks ("<digest>.end", the time in decimal), so that no later
// start of that ticket here ends later. A second store keeps the earlier time. False when it
// cannot be stored durably.
bool storeExamEnd(const std::string& webRoot, const std::string& tiket, std::int64_t tfin);
// The stored end time of the ticket's exam; none when there is none (or it cannot be read).
std::optional<std::int64_t> examEndOf(const std::string& webRoot, const std::string& tiket);

// Opens one kept file; false when it is not one.
bool readUnsentResult(const std::string& text, const std::string& sessionKey, UnsentResult& result);

}  // namespace common
