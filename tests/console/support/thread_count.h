// How many threads this process has now: a test compares the count before a module starts a
// thread with the count once that module is gone, to show that no thread outlived it.
#pragma once

#include <dirent.h>

namespace console::testing {

inline int threadsOfThisProcess() {
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = ::readdir(tasks))
    if (entry->d_name[0] != '.') ++count;
  ::closedir(tasks);
  return count;
}

}  // namespace console::testing
