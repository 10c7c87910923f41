// The process table when a process's /proc files open but cannot be read, as when the process
// ends between the two (the read fails with ESRCH; on a busy machine that happens): the process
// is left out, and the others are read. Shown on a /proc of our own in a private mount namespace,
// where one "process" has a stat that cannot be read (a folder: EISDIR).
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/taskkill/process_table.h"

namespace {

bool writeText(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return false;
  const bool written = std::fputs(text.c_str(), file) >= 0;
  return std::fclose(file) == 0 && written;
}

// Child's exit codes: 0 the table held only the readable process, 1 it held something else,
// 2 reading it threw, 77 no private /proc could be made here.
int readTableOnAFakeProc() {
  if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("fakeproc", "/proc", "tmpfs", 0, nullptr) != 0)
    return 77;
  // 4242 went while its stat was read; 4243 runs ("pid (comm) state ppid ..." up to field 22).
  if (::mkdir("/proc/4242", 0755) != 0 || ::mkdir("/proc/4242/stat", 0755) != 0 ||
      !writeText("/proc/4242/cmdline", std::string("gone.exe\0", 9)) || ::mkdir("/proc/4243", 0755) != 0 ||
      !writeText("/proc/4243/stat", "4243 (stays.exe) S 1 4243 4243 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 777 0 0\n") ||
      !writeText("/proc/4243/cmdline", std::string("/x/stays.exe\0-a\0", 16)))
    return 77;
  try {
    const auto table = platform::taskkill::readProcessTable();
    const bool onlyTheRunning = table.size() == 1 && table[0].pid == 4243 && table[0].name == "stays.exe" &&
                                table[0].parent == 1 && table[0].startTime == 777;
    return onlyTheRunning ? 0 : 1;
  } catch (...) {
    return 2;
  }
}

TEST(ProcessTable, AProcessWhoseFilesCannotBeReadIsLeftOut) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a private mount namespace";
  const pid_t child = ::fork();
  if (child == 0) ::_exit(readTableOnAFakeProc());
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace with a /proc of its own here";
  const int outcome = WEXITSTATUS(status);
  EXPECT_EQ(outcome, 0) << (outcome == 2 ? "reading the table threw"
                                         : "the table held more or less than the readable process");
}

}  // namespace
