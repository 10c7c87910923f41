// ovl_agent: prints the computer's usable local IPv4 addresses when run with the argument "ip".
#include <iostream>
#include <string>
#include <vector>

#include "agent/address_list.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto source = agent::systemAdapters();
  return agent::runAgent(args, *source, std::cout);
}
