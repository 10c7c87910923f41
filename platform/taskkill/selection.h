// Which processes a taskkill command line names: the matches, and with /T their descendants.
#pragma once

#include <sys/types.h>

#include <vector>

#include "platform/taskkill/options.h"
#include "platform/taskkill/process_table.h"

namespace platform::taskkill {

struct Target {
  ProcessInfo process;
  pid_t matchedAncestor = 0;  // 0 for a process matched by name; else the match it descends from
};

// True when the process's name is one of the /IM names (if any) and every /FI name.
bool matches(const ProcessInfo& process, const Options& options);

// The processes to end, each once, every match before its descendants. `self` is never chosen.
std::vector<Target> selectTargets(const std::vector<ProcessInfo>& table, const Options& options,
                                  pid_t self);

}  // namespace platform::taskkill
