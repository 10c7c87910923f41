// Result posts that the site exam server never acknowledged, kept on disk so that they can be
// sent again later: one sealed file per finished exam in tmp/jtunsent of the web root.
#pragma once

#include <cstdint>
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

// Opens one kept file; false when it is not one.
bool readUnsentResult(const std::string& text, const std::string& sessionKey, UnsentResult& result);

}  // namespace common
