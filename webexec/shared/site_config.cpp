// Reading the site configuration that the console seals into ident.cache.
#include "webexec/shared/site_config.h"

#include "common/envelope.h"
#include "common/file.h"
#include "common/text.h"

#include <filesystem>

namespace webexec {

std::string identCachePath(const std::string& webRoot) { return webRoot + "/tmp/jtsignal/ident.cache"; }

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::optional<SiteConfig> loadSiteConfig(const std::string& webRoot, const std::string& identCacheKey) {
  const std::string path = identCachePath(webRoot);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  SiteConfig identList;
  std::string text = common::getFileContent(path);
  if (!text.empty() && common::getStrTranscode(text, identCacheKey, false, text)) identList.lines = splitLines(text);
  return identList;
}

std::string SiteConfig::value(std::string_view name) const {
  for (const std::string& line : lines) {
    const std::size_t eq = line.find('=');
    if (eq == name.size() && common::startsWithNoCase(line, name)) return line.substr(eq + 1);
  }
  return std::string();
}

}  // namespace webexec
