// A snapshot of the running processes from /proc: id, parent, start time and program name.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::taskkill {

struct ProcessInfo {
  pid_t pid = 0;
  pid_t parent = 0;
  unsigned long long startTime = 0;  // clock ticks after boot; tells a reused id apart
  std::string name;                  // base name of argv[0]; empty for kernel threads and zombies
};

// Every process visible in /proc now.
std::vector<ProcessInfo> readProcessTable();

// One process's entry now; nothing when it has gone.
std::optional<ProcessInfo> readProcess(pid_t pid);

}  // namespace platform::taskkill
