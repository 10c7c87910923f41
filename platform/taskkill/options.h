// The command line of our taskkill: /IM name, /FI "imagename eq name", /T and /F, in any case.
#pragma once

#include <string>
#include <vector>

namespace platform::taskkill {

struct Options {
  std::vector<std::string> imageNames;   // /IM values: a process matches any one of them
  std::vector<std::string> filterNames;  // /FI "imagename eq x" values: it must match every one
  bool tree = false;                     // /T: the matches' descendants too
  bool force = false;                    // /F: SIGKILL instead of SIGTERM
  bool help = false;                     // /?
};

struct ParseResult {
  Options options;
  std::string error;  // not empty: the message to print, and nothing is ended
};

// Reads the arguments (argv[1..]); switches start with "/" or "-" and ignore letter case.
ParseResult parseOptions(const std::vector<std::string>& args);

// ASCII letter case folded, as Windows compares image names.
bool sameNameIgnoringCase(const std::string& a, const std::string& b);

// The usage text printed for /?.
const char* usageText();

}  // namespace platform::taskkill
