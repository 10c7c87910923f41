// Ends the chosen processes and reports each one as the Windows command does.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/taskkill/selection.h"

namespace platform::taskkill {

// Signals every target (SIGKILL with force, SIGTERM otherwise). A target is signalled only while
// it is still the very process of the snapshot (same id and start time), so a process that
// received a recycled id is never touched. Returns the exit code: 0 when every target was
// signalled or there was none, 1 otherwise.
int endTargets(const std::vector<Target>& targets, bool force, std::ostream& out, std::ostream& err);

// The whole command: parse, snapshot, select, end. Returns the exit code.
int runTaskkill(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace platform::taskkill
