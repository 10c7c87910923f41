// The two fixed envelope keys. They can be set per site in <webRoot>/conf/keys.conf:
//   identCacheKey=<40 hexadecimal digits>    (guards tmp/jtsignal/ident.cache)
//   sessionFileKey=<40 hexadecimal digits>   (guards the session files in tmp/jtsess/)
// Blank lines and lines starting with "#" are ignored. A key whose line is missing or not
// exactly 40 hexadecimal digits keeps its built-in value below. The console, jtproc and
// jtresource must see the same file, so it lives in the web root they share.
#include "common/keys.h"

#include "common/digest.h"
#include "common/file.h"

#include <string_view>

namespace common {
namespace {

constexpr std::string_view kDefaultIdentCacheKey = "d2cd6900a84822ad9c2a407850babbf721b49562";
constexpr std::string_view kDefaultSessionFileKey = "c7cb231b1f4ff529b066a04aba4a080434fdbd54";

// 40 hexadecimal digits as 20 raw bytes; empty when the text is anything else.
std::string keyFromHex(std::string_view hex) {
  if (hex.size() != 40) return {};
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = hexDigitValue(hex[i]);
    const int low = hexDigitValue(hex[i + 1]);
    if (high < 0 || low < 0) return {};
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

EnvelopeKeys defaultEnvelopeKeys() {
  return {keyFromHex(kDefaultIdentCacheKey), keyFromHex(kDefaultSessionFileKey)};
}

EnvelopeKeys loadEnvelopeKeys(const std::string& webRoot) {
  EnvelopeKeys keys = defaultEnvelopeKeys();
  const std::string content = getFileContent(webRoot + "/conf/keys.conf");
  std::string_view rest = content;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string_view line = trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    const auto equals = line.find('=');
    if (line.empty() || line.front() == '#' || equals == std::string_view::npos) continue;
    const std::string_view name = trim(line.substr(0, equals));
    const std::string key = keyFromHex(trim(line.substr(equals + 1)));
    if (key.empty()) continue;
    if (name == "identCacheKey") keys.identCacheKey = key;
    if (name == "sessionFileKey") keys.sessionFileKey = key;
  }
  return keys;
}

}  // namespace common
