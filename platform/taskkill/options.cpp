// Parses taskkill's switches the way the Windows command accepts them.
#include "platform/taskkill/options.h"

#include <cctype>

namespace platform::taskkill {
namespace {

// Turns taskkill's arguments into Options, reading them left to right and stopping at the first
// error or at /?. Switch names are compared after lower folds their case. A /FI value is reduced
// by imageNameOfFilter to the one name it selects. The command line must end up with at least one
// /IM or /FI name, otherwise the result carries a syntax error.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// "imagename eq name" (any case, any run of blanks between the words) gives name; else empty.
std::string imageNameOfFilter(const std::string& filter) {
  size_t pos = 0;
  auto word = [&]() {
    while (pos < filter.size() && isBlank(filter[pos])) ++pos;
    size_t start = pos;
    while (pos < filter.size() && !isBlank(filter[pos])) ++pos;
    return filter.substr(start, pos - start);
  };
  // Each call to word moves pos forward, so these two calls check the first and second words in
  // order. For example, "  IMAGENAME  Eq  my app.exe " yields "my app.exe": blanks inside the name
  // are kept and only the outer ones are trimmed.
  if (lower(word()) != "imagename") return {};
  if (lower(word()) != "eq") return {};
  while (pos < filter.size() && isBlank(filter[pos])) ++pos;
  size_t end = filter.size();
  while (end > pos && isBlank(filter[end - 1])) --end;
  // Nothing after "eq" yields an empty name, and the caller reports that as an unrecognised
  // filter.
  return filter.substr(pos, end - pos);
}

}  // namespace

bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
  // Checking the sizes first skips folding both strings when they cannot be equal.
  return a.size() == b.size() && lower(a) == lower(b);
}

ParseResult parseOptions(const std::vector<std::string>& args) {
  ParseResult result;
  Options& options = result.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "/" or "-", or any bare word, is rejected, and the message quotes the argument as
    // typed.
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) {
      result.error = "ERROR: Invalid argument/option - '" + arg + "'.\nType \"TASKKILL /?\" for usage.";
      return result;
    }
    std::string name = lower(arg.substr(1));
    // /? takes effect only if no bad argument comes before it: "/x /?" gives an error, while "/?
    // /x" gives help.
    if (name == "?") {
      options.help = true;
      return result;
    }
    if (name == "t") {
      options.tree = true;
      continue;
    }
    if (name == "f") {
      options.force = true;
      continue;
    }
    if (name != "im" && name != "fi") {
      result.error = "ERROR: Invalid argument/option - '" + arg + "'.\nType \"TASKKILL /?\" for usage.";
      return result;
    }
    // An empty next argument counts as missing. Otherwise the next argument is taken as the value
    // whatever it looks like, so "/IM /F" ends a process named "/F".
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      result.error = "ERROR: Invalid syntax. Value expected for '" + arg + "'.\nType \"TASKKILL /?\" for usage.";
      return result;
    }
    const std::string& value = args[++i];
    if (name == "im") {
      options.imageNames.push_back(value);
      continue;
    }
    std::string image = imageNameOfFilter(value);
    if (image.empty()) {
      result.error = "ERROR: The search filter cannot be recognized.";
      return result;
    }
    options.filterNames.push_back(image);
  }
  // /T or /F alone selects nothing, so it is a syntax error rather than a search with no criteria.
  if (options.imageNames.empty() && options.filterNames.empty())
    result.error = "ERROR: Invalid syntax. Neither /FI nor /IM were specified.\nType \"TASKKILL /?\" for usage.";
  return result;
}

const char* usageText() {
  return "TASKKILL { [/FI \"imagename eq name\"] [/IM imagename] } [/T] [/F]\n"
         "\n"
         "Ends the processes whose program name (the base name of argv[0]) is imagename.\n"
         "  /IM imagename   the program name to end; may be given more than once\n"
         "  /FI filter      only \"imagename eq name\" is understood\n"
         "  /T              end the matched processes' descendants as well\n"
         "  /F              end by force (SIGKILL); otherwise SIGTERM is sent\n";
}

}  // namespace platform::taskkill
