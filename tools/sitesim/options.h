// The simulator's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sitesim {

struct Options {
  int port = -1;  // required; 0 picks a free port
  std::string bind = "127.0.0.1";
  std::string bank;  // empty: the sample bank that the build lays out
  std::optional<std::string> platform;
  std::optional<std::string> siteName;
  std::optional<std::string> siteKey;
  std::vector<std::string> faults;  // query texts as POST /_sim/fault takes them
  bool log = false;                 // one line per protocol request on standard error
  bool help = false;
};

// False with `error` on an unknown switch, a missing value or a bad port.
bool parseOptions(int argc, const char* const argv[], Options& options, std::string& error);

extern const char* const kUsage;

}  // namespace sitesim
