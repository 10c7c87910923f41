// Chooses the processes to end from a snapshot of the process table.
#include "platform/taskkill/selection.h"

#include <algorithm>
#include <map>
#include <set>

namespace platform::taskkill {

// Picks the processes to end from a snapshot. matches requires a non-empty name, any one of the
// /IM names when some are given, and every /FI name. selectTargets walks the snapshot in pid
// order, taking each match and, with /T, its descendants breadth-first. The chosen set keeps every
// pid to a single entry.
bool matches(const ProcessInfo& process, const Options& options) {
  if (process.name.empty()) return false;
  auto same = [&](const std::string& name) { return sameNameIgnoringCase(process.name, name); };
  if (!options.imageNames.empty() && std::none_of(options.imageNames.begin(), options.imageNames.end(), same))
    return false;
  return std::all_of(options.filterNames.begin(), options.filterNames.end(), same);
}

std::vector<Target> selectTargets(const std::vector<ProcessInfo>& table, const Options& options,
                                  pid_t self) {
  std::vector<const ProcessInfo*> sorted;
  for (const auto& process : table) sorted.push_back(&process);
  // Sorting fixes the order of the output. Because multimap keeps equal keys in insertion order,
  // each parent's children are also visited in pid order.
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->pid < b->pid; });
  std::multimap<pid_t, const ProcessInfo*> children;
  for (const auto* process : sorted) children.emplace(process->parent, process);

  std::vector<Target> targets;
  std::set<pid_t> chosen;
  for (const auto* process : sorted) {
    // A match already taken as the descendant of an earlier match is skipped. For example, if 12
    // is a child of match 10, it is reported as a child of 10.
    if (process->pid == self || chosen.count(process->pid) || !matches(*process, options)) continue;
    chosen.insert(process->pid);
    targets.push_back({*process, 0});
    if (!options.tree) continue;
    // Breadth-first through the snapshot's parent links below this match.
    std::vector<pid_t> queue{process->pid};
    for (size_t next = 0; next < queue.size(); ++next) {
      auto [first, last] = children.equal_range(queue[next]);
      for (auto it = first; it != last; ++it) {
        const ProcessInfo* child = it->second;
        // Skipping self also stops the walk below it, so its children are taken only if they match
        // by name.
        if (child->pid == self || chosen.count(child->pid)) continue;
        chosen.insert(child->pid);
        // This records the match at the top of the walk, not the direct parent: grandchild 30 of
        // match 10 (through 20) records 10.
        targets.push_back({*child, process->pid});
        queue.push_back(child->pid);
      }
    }
  }
  return targets;
}

}  // namespace platform::taskkill
