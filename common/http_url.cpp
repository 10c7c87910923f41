// A small url splitter for the one form this system sends: http://host[:port][/path][?query].
#include "common/http_url.h"

#include "common/text.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace common {

HttpUrl parseHttpUrl(const std::string& url) {
  constexpr std::string_view kScheme = "http://";
  if (!startsWithNoCase(url, kScheme)) throw std::invalid_argument("not an http url: " + url);
  const std::size_t authorityStart = kScheme.size();
  const std::size_t authorityEnd = std::min(url.find_first_of("/?#", authorityStart), url.size());
  std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
  // Only what follows the last "@" is kept, so "a@b@host" leaves "host".
  if (const std::size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);

  HttpUrl parts;
  parts.hostAndPort = authority;
  std::size_t portColon = std::string::npos;
  // A bracketed host ends at "]" and may be followed only by ":port"; "[::1]x" is refused.
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) throw std::invalid_argument("unclosed [ in url: " + url);
    parts.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') throw std::invalid_argument("bad host in url: " + url);
      portColon = close + 1;
    }
  } else {
    // An unbracketed host stops at its first colon, so an IPv6 address written without brackets,
    // such as "::1", leaves an empty host and is refused below.
    portColon = authority.find(':');
    parts.host = authority.substr(0, portColon);
  }
  if (parts.host.empty()) throw std::invalid_argument("no host in url: " + url);

  parts.port = "80";
  if (portColon != std::string::npos) {
    const std::string port = authority.substr(portColon + 1);
    // "host:" with nothing after the colon keeps port "80".
    if (!port.empty()) {
      const std::optional<std::int64_t> number = parseWholeNumber(port);
      if (!number || port.front() == '+' || port.front() == '-' || *number > 65535) {
        throw std::invalid_argument("bad port in url: " + url);
      }
      parts.port = port;
    }
  }

  // A fragment is never sent; callers encode a "#" that belongs to a name.
  const std::size_t targetEnd = std::min(url.find('#', authorityEnd), url.size());
  parts.target = url.substr(authorityEnd, targetEnd - authorityEnd);
  if (parts.target.empty() || parts.target.front() != '/') parts.target.insert(0, "/");
  return parts;
}

}  // namespace common
