// The unsent-result files: a sealed JSON object each, named by time and a random suffix.
#include "common/unsent_results.h"

#include "common/encode.h"
#include "common/envelope.h"
#include "common/file.h"
#include "common/log.h"
#include "common/random.h"
#include "common/text.h"
#include "common/digest.h"
#include "platform/unique_fd.h"

#include <boost/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace common {

std::string unsentResultFolder(const std::string& webRoot) { return webRoot + "/tmp/jtunsent"; }

namespace {

// Seals `object` and writes it whole and flushed as a new file of the kept folder.
bool keepSealed(const std::string& webRoot, const std::string& sessionKey, const boost::json::object& object,
                std::int64_t finishedAt, const char* ending, const std::string& idLogin) {
  // Any failure of sealing, folder creation or writing lands in the catch: a log line and false.
  try {
    std::string sealed;
    // Sealed with the session key (true), so only the same key opens the file again through
    // openSealed.
    if (!common::getStrTranscode(boost::json::serialize(object), sessionKey, true, sealed)) {
      throw std::runtime_error("envelope not made");
    }
    const std::string folder = unsentResultFolder(webRoot);
    std::filesystem::create_directories(folder);
    // Finish time, process id and 8 random characters keep two files apart, as in
    // "100-42-<random>.res" for finishedAt 100 in process 42.
    const std::string name = std::to_string(finishedAt) + "-" + std::to_string(::getpid()) + "-" +
                             common::getRandomStr(8) + ending;
    writeFileWhole(folder + "/" + name, sealed);
    common::doLog("keepUnsentResult kept " + name + " for " + idLogin);
    return true;
  } catch (const std::exception& error) {
    common::doLog(std::string("keepUnsentResult Exception: ") + error.what());
    return false;
  }
}

std::optional<boost::json::object> openSealed(const std::string& text, const std::string& sessionKey) {
  std::string plain;
  if (!common::getStrTranscode(text, sessionKey, false, plain)) return std::nullopt;
  std::optional<boost::json::value> parsed = common::getSafeJSON(plain);
  // A JSON value that parses but is no object, an array say, is refused like one that does not
  // parse.
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return std::move(parsed->as_object());
}

std::string fatePath(const std::string& webRoot, const std::string& tiket, ResultFate fate) {
  // The SHA-256 digest of the ticket names the mark, so the ticket's text never appears as a file
  // name; Posted gives ".ok", other fates ".kept".
  return resultFateFolder(webRoot) + "/" + getHash(kSha256, tiket, false) + (fate == ResultFate::Posted ? ".ok" : ".kept");
}

std::string endPath(const std::string& webRoot, const std::string& tiket) {
  return resultFateFolder(webRoot) + "/" + getHash(kSha256, tiket, false) + ".end";
}

}  // namespace

bool keepUnsentResult(const std::string& webRoot, const std::string& sessionKey, const UnsentResult& result) {
  // The keys are the query fields of C6; readUnsentResult reads the same keys back.
  const boost::json::object object = {{"idx", result.idPusat},     {"param", result.tiket},
                                      {"load", result.payload},    {"res", result.res},
                                      {"id_login", result.idLogin}, {"time", result.finishedAt}};
  return keepSealed(webRoot, sessionKey, object, result.finishedAt, ".res", result.idLogin);
}

bool keepUncountedExam(const std::string& webRoot, const std::string& sessionKey, const UncountedExam& exam) {
  // As keepUnsentResult, with soal and reason in place of load and res, and ".unc" as ending.
  const boost::json::object object = {{"idx", exam.idPusat},     {"param", exam.tiket},
                                      {"soal", exam.soal},       {"reason", exam.reason},
                                      {"id_login", exam.idLogin}, {"time", exam.finishedAt}};
  return keepSealed(webRoot, sessionKey, object, exam.finishedAt, ".unc", exam.idLogin);
}

bool readUncountedExam(const std::string& text, const std::string& sessionKey, UncountedExam& exam) {
  std::optional<boost::json::object> object = openSealed(text, sessionKey);
  if (!object) return false;
  try {
    UncountedExam read;
    // at throws on a missing key and to_number on a non-number or a value out of range; any throw
    // gives false with exam untouched, since it is assigned only at the end.
    read.idPusat = object->at("idx").to_number<std::int32_t>();
    read.tiket = boost::json::value_to<std::string>(object->at("param"));
    read.soal = boost::json::value_to<std::string>(object->at("soal"));
    read.reason = boost::json::value_to<std::string>(object->at("reason"));
    read.idLogin = boost::json::value_to<std::string>(object->at("id_login"));
    read.finishedAt = object->at("time").to_number<std::int64_t>();
    exam = std::move(read);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string resultFateFolder(const std::string& webRoot) { return webRoot + "/tmp/jtposted"; }

bool storeResultFate(const std::string& webRoot, const std::string& tiket, ResultFate fate) {
  const std::string folder = resultFateFolder(webRoot);
  std::error_code error;
  // The error form keeps a failed creation from throwing; the open below then fails and is
  // reported.
  std::filesystem::create_directories(folder, error);
  // An empty file needs no data block, so the mark is still made on a full disk.
  platform::UniqueFd file(::open(fatePath(webRoot, tiket, fate).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  // The close is checked and the folder synced, so the mark is durable once true is returned.
  if (!file.valid() || !file.close() || !syncFolder(folder)) {
    common::doLog("storeResultFate cannot mark ticket " + tiket + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

ResultFate resultFateOf(const std::string& webRoot, const std::string& tiket) {
  // Posted is checked first, so a ticket with both marks reads as Posted.
  if (::access(fatePath(webRoot, tiket, ResultFate::Posted).c_str(), F_OK) == 0) return ResultFate::Posted;
  if (::access(fatePath(webRoot, tiket, ResultFate::Kept).c_str(), F_OK) == 0) return ResultFate::Kept;
  return ResultFate::None;
}

bool storeExamEnd(const std::string& webRoot, const std::string& tiket, std::int64_t tfin) {
  const std::optional<std::int64_t> stored = examEndOf(webRoot, tiket);
  // An equal or earlier stored time stands: stored 500 with tfin 600 returns true unchanged, with
  // tfin 400 the file is rewritten to 400; a missing or unreadable end file counts as none.
  if (stored && *stored <= tfin) return true;
  try {
    const std::string folder = resultFateFolder(webRoot);
    std::filesystem::create_directories(folder);
    writeFileWhole(endPath(webRoot, tiket), std::to_string(tfin));
    return true;
  } catch (const std::exception& error) {
    common::doLog("storeExamEnd cannot mark ticket " + tiket + ": " + error.what());
    return false;
  }
}

std::optional<std::int64_t> examEndOf(const std::string& webRoot, const std::string& tiket) {
  std::string text;
  if (!readWholeFile(endPath(webRoot, tiket), text)) return std::nullopt;
  // The whole file must be the number, so a trailing newline makes it none.
  return parseWholeNumber(text);
}

bool readUnsentResult(const std::string& text, const std::string& sessionKey, UnsentResult& result) {
  std::optional<boost::json::object> parsed = openSealed(text, sessionKey);
  if (!parsed) return false;
  try {
    const boost::json::object& object = *parsed;
    UnsentResult read;
    // Same checks as readUncountedExam: a missing or mistyped field gives false with result
    // untouched.
    read.idPusat = object.at("idx").to_number<std::int32_t>();
    read.tiket = boost::json::value_to<std::string>(object.at("param"));
    read.payload = boost::json::value_to<std::string>(object.at("load"));
    read.res = boost::json::value_to<std::string>(object.at("res"));
    read.idLogin = boost::json::value_to<std::string>(object.at("id_login"));
    read.finishedAt = object.at("time").to_number<std::int64_t>();
    result = std::move(read);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace common
