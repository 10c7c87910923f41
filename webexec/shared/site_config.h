// The site configuration of this request: the name=value lines of tmp/jtsignal/ident.cache.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace webexec {

// The lines of the opened site configuration (empty: no usable configuration).
extern std::vector<std::string> identList;

// Path of the site configuration file below a web root.
std::string identCachePath(const std::string& webRoot);

// Fills identList from the file. False only when the file does not exist; a file that is empty
// or does not open with the key leaves identList empty and still returns true.
bool loadSiteConfig(const std::string& webRoot, const std::string& identCacheKey);

// The value of the first line of that name (letter case ignored): everything after the first "=".
std::string identValue(std::string_view name);

// Splits a text into lines at CR LF, LF or CR; a final line break adds no empty line.
std::vector<std::string> splitLines(std::string_view text);

}  // namespace webexec

namespace webexec {

// Points the shared HTTP helpers at the site exam server of the site configuration (`srv`).
void useSiteServerProfile();

}  // namespace webexec
