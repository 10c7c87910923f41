// ovl_agent: prints the computer's usable local IPv4 addresses when run with the argument "ip".
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "agent/address_list.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto source = agent::systemAdapters();
  int exitCode = agent::runAgent(args, *source, std::cout);
  // Lines still buffered by the C library are written now, so that a failure to write them
  // shows in the exit code rather than being lost at exit.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return 1;
  return exitCode;
}
