// URL-safe encoding and JSON parsing that report failures on the debug log instead of throwing.
#include "common/encode.h"

#include "common/log.h"
#include "common/profile.h"
#include "common/text.h"

#include <boost/json/parse.hpp>

namespace common {
namespace {

// The bytes that stay as they are in a URL-encoded value.
bool isSafeURIChar(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  switch (c) {
    case '!': case '\'': case '(': case ')': case '*': case '-': case '.': case '_': case '~':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string getSafeURI(std::string_view text) {
  try {
    // Texts are UTF-8 on this system, so the bytes are already the UTF-8 form.
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
      if (isSafeURIChar(c)) {
        out += static_cast<char>(c);
      } else if (c == ' ') {
        out += '+';
      } else {
        out += '%';
        appendHexByte(out, c, HexLetters::Upper);
      }
    }
    return out;
  } catch (const std::exception& e) {
    doLog(std::string(logPrefix()) + "getSafeURI Exception: " + e.what());
    return {};
  }
}

std::optional<boost::json::value> getSafeJSON(std::string_view text) { return getSafeJSON(text, {}); }

std::optional<boost::json::value> getSafeJSON(std::string_view text, boost::json::storage_ptr storage) {
  if (text.empty()) return std::nullopt;
  const bool console = profile().console;
  std::string message;
  try {
    boost::json::parse_options options;
    options.max_depth = 256;  // question sets nest a few levels; the default of 32 is close
    // Texts are byte strings: a byte that is not UTF-8 (a typed code, an old name) must not make a
    // stored session unreadable, so it is kept as it stands.
    options.allow_invalid_utf8 = true;
    boost::system::error_code ec;
    boost::json::value document = boost::json::parse(text, ec, std::move(storage), options);
    if (!ec) return document;
    message = ec.message();
  } catch (const std::exception& e) {
    message = e.what();
  }
  doLog(std::string(logPrefix()) + (console ? "getSafeJSON Error: " : "getSafeJSON Exception: ") + message);
  doLog(std::string(logPrefix()) + "Troubled JSON: " + std::string(text));
  return std::nullopt;
}

}  // namespace common
