// demo-setup: prepares a staged tree for lighttpd and the site exam server (see site_setup.h).
#include "tools/demo-setup/site_setup.h"

#include "common/profile.h"

#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

namespace {

const char* const kUsage =
    "usage: demo-setup --tree DIR --server HOST:PORT --port N [--bind ADDRESS]\n"
    "  --tree DIR          the staged tree (console folder with jtweb/ below it)\n"
    "  --server HOST:PORT  the site exam server\n"
    "  --port N            the port lighttpd is to listen on\n"
    "  --bind ADDRESS      the address lighttpd is to listen on (default 127.0.0.1)\n";

}  // namespace

int main(int argc, char* argv[]) {
  demosetup::SetupOptions options;
  // Arguments are read in name/value pairs. A trailing name with no value is never read here and
  // is rejected by the argc check below.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const std::string value = argv[i + 1];
    // A repeated name overwrites the earlier value.
    if (name == "--tree") options.consoleFolder = value;
    else if (name == "--server") options.server = value;
    else if (name == "--port") options.port = std::atoi(value.c_str());
    else if (name == "--bind") options.bind = value;
    else {
      std::cerr << "demo-setup: unknown argument " << name << "\n" << kUsage;
      return 2;
    }
  }
  // An even argc means an unpaired argument. A non-numeric --port becomes 0 through atoi and fails
  // the range check. A usage error exits with 2.
  if (argc % 2 == 0 || options.consoleFolder.empty() || options.server.empty() || options.port <= 0 ||
      options.port > 65535) {
    std::cerr << kUsage;
    return 2;
  }
  // The helpers' log lines are shown only when the setup fails.
  std::vector<std::string> logLines;
  // The lambda captures logLines by reference, so the lines are collected in memory instead of
  // printed as they come.
  common::profile().logSink = [&logLines](const std::string& line) { logLines.push_back(line); };
  try {
    std::string error;
    // On failure, the buffered log lines are printed first and the error last, and the tool exits
    // with 1.
    if (!demosetup::prepareTree(options, error)) {
      for (const std::string& line : logLines) std::cerr << "demo-setup: " << line << "\n";
      std::cerr << "demo-setup: " << error << "\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "demo-setup: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
