// ident.cache, the site configuration that the CGI programs read on every request: its four
// name=value lines, checked and sealed here, its one writer (the console's switch-on and the demo
// set-up both write through it).
#pragma once

#include <cstddef>
#include <string>

namespace console {

// The site values as the site exam server sent them (nama_tuk, tuk_key, cli_platform), and the
// site exam server's host:port.
struct SiteIdentity {
  std::string tuk;
  std::string key;
  std::string srv;
  std::string platform;
};

// The longest value taken for any of the four lines, in bytes.
inline constexpr std::size_t kLongestSiteValue = 1024;

// The lines "tuk=", "key=", "srv=", "platform=", each ended by CR LF, so that each name stands
// exactly once. The site name is only shown to participants: its control characters become
// blanks. Throws common::LineValueError when another value holds a line break or another control
// character, or any value is longer than kLongestSiteValue.
std::string identCacheLines(const SiteIdentity& site);

// The whole file: the lines sealed with `identCacheKey`, as one Base64 line ended by CR LF.
// Throws as identCacheLines does, and std::runtime_error when the envelope cannot be made.
std::string identCacheContent(const SiteIdentity& site, const std::string& identCacheKey);

}  // namespace console
