// taskkill: ends processes by program name, standing in for the Windows command of that name.
#include <iostream>
#include <string>
#include <vector>

#include "platform/taskkill/terminate.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return platform::taskkill::runTaskkill(args, std::cout, std::cerr);
}
