// Reading the site configuration that the console seals into ident.cache.
#include "webexec/shared/site_config.h"

#include "common/envelope.h"
#include "common/file.h"
#include "common/line_value.h"
#include "common/log.h"
#include "common/text.h"

#include <filesystem>
#include <set>

namespace webexec {

namespace {

// The name of an entry line (the text before its first "="), folded to lower case as names are
// looked up; none for a line without "=".
std::optional<std::string> entryName(const std::string& line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return std::nullopt;
  std::string name = line.substr(0, eq);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

// The first name that stands on more than one line, if any.
std::optional<std::string> repeatedName(const std::vector<std::string>& lines) {
  std::set<std::string> names;
  for (const std::string& line : lines) {
    const std::optional<std::string> name = entryName(line);
    if (name && !names.insert(*name).second) return name;
  }
  return std::nullopt;
}

}  // namespace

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
  if (text.empty() || !common::getStrTranscode(text, identCacheKey, false, text)) return identList;
  std::vector<std::string> lines = splitLines(text);
  // The console writes each name once. A name twice means a line was smuggled in ahead of the
  // real one (a srv that sends every login elsewhere): neither is taken.
  if (const std::optional<std::string> name = repeatedName(lines)) {
    common::doLog("loadSiteConfig: ident.cache names " + common::printable(*name) + " twice, refused");
    return identList;
  }
  identList.lines = std::move(lines);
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
