// The site configuration of this request: the name=value lines of tmp/jtsignal/ident.cache.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webexec {

// The lines of the opened site configuration (empty: no usable configuration).
struct SiteConfig {
  std::vector<std::string> lines;

  bool empty() const { return lines.empty(); }
  // The value of the first line of that name (letter case ignored): everything after the first "=".
  std::string value(std::string_view name) const;
};

// Path of the site configuration file below a web root.
std::string identCachePath(const std::string& webRoot);

// The site configuration in the file; none only when the file does not exist. A file that is
// empty, does not open with the key, or names an entry twice (names compared without regard to
// case) gives an empty configuration.
std::optional<SiteConfig> loadSiteConfig(const std::string& webRoot, const std::string& identCacheKey);

// Splits a text into lines at CR LF, LF or CR; a final line break adds no empty line.
std::vector<std::string> splitLines(std::string_view text);

}  // namespace webexec
