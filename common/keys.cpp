// The two fixed envelope keys. They can be set per site in <webRoot>/conf/keys.conf:
//   identCacheKey=<40 hexadecimal digits>    (guards tmp/jtsignal/ident.cache)
//   sessionFileKey=<40 hexadecimal digits>   (guards the session files in tmp/jtsess/)
// Blank lines and lines starting with "#" are ignored. A key whose line is missing or not
// exactly 40 hexadecimal digits keeps its built-in value below. The console, jtproc and
// jtresource must see the same file, so it lives in the web root they share.
#include "common/keys.h"

#include "common/digest.h"
#include "common/file.h"
#include "common/text.h"

#include <string_view>

namespace common {
namespace {

constexpr std::string_view kDefaultIdentCacheKey = "d2cd6900a84822ad9c2a407850babbf721b49562";
constexpr std::string_view kDefaultSessionFileKey = "c7cb231b1f4ff529b066a04aba4a080434fdbd54";

// 40 hexadecimal digits as 20 raw bytes; empty when the text is anything else.
std::string keyFromHex(std::string_view hex) {
  if (hex.size() != 40) return {};
  return hexDecode(hex).value_or(std::string());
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
    const std::string_view line = trimBlanks(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    const auto equals = line.find('=');
    if (line.empty() || line.front() == '#' || equals == std::string_view::npos) continue;
    const std::string_view name = trimBlanks(line.substr(0, equals));
    const std::string key = keyFromHex(trimBlanks(line.substr(equals + 1)));
    if (key.empty()) continue;
    if (name == "identCacheKey") keys.identCacheKey = key;
    if (name == "sessionFileKey") keys.sessionFileKey = key;
  }
  return keys;
}

}  // namespace common
