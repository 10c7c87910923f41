// runCapture and doKillTask: real child programs, their output and their start failures.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "console/core/kmod.h"
#include "tests/support/log_capture.h"

// Declared here because posix_spawn below hands the test's own environment to the child it starts.
extern char** environ;

namespace {

using console::TKMod;
using namespace std::chrono_literals;

// Each test runs with the console's log profile; its log lines are collected.
class KModDoKillTask : public testsupport::LogCapture {
 protected:
  void SetUp() override { useProfile(true); }
};

TEST(KModRunCapture, ReturnsStandardOutputExactly) {
  // Each case pairs a command line with the exact bytes runCapture must return: CR LF stays as is,
  // no output gives an empty array, a quoted argument keeps its space, and doubled quotes inside
  // quotes become one quote, so "say ""hi""" reaches printf as say "hi".
  const std::pair<const char*, QByteArray> cases[] = {
      {"printf one\\r\\ntwo\\n", "one\r\ntwo\n"},
      {"true", ""},
      {"printf \"[%s]\\n\" \"Ovela Server\" plain", "[Ovela Server]\n[plain]\n"},
      {"printf %s\\n \"say \"\"hi\"\"\"", "say \"hi\"\n"},
      // The error stream is not part of the result.
      {"sh -c \"echo out; echo err >&2\"", "out\n"},
      // Many blocks, zero bytes included.
      {"head -c 10000 /dev/zero", QByteArray(10000, '\0')},
  };
  TKMod kmod;
  for (const auto& [commandLine, expected] : cases) {
    SCOPED_TRACE(commandLine);
    EXPECT_EQ(kmod.runCapture(commandLine), expected);
  }
}

// The folder holds an executable named printf, so its text only comes back if the console folder
// is searched before the printf found on PATH.
TEST(KModRunCapture, FindsProgramsInTheConsoleFolderFirst) {
  QTemporaryDir folder;
  QFile script(folder.filePath("printf"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("#!/bin/sh\necho console folder\n");
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  TKMod kmod;
  kmod.setConsoleFolder(folder.path());
  EXPECT_EQ(kmod.runCapture("printf x"), "console folder\n");
}

// A name found nowhere, a file that is not a program and a line with no program each raise rather
// than return empty output.
TEST(KModRunCapture, ProgramThatCannotStartRaisesToTheCaller) {
  TKMod kmod;
  EXPECT_THROW(kmod.runCapture("ovl-no-such-program \"a b\""), std::exception);
  EXPECT_THROW(kmod.runCapture("/dev/null"), std::exception);
  EXPECT_THROW(kmod.runCapture("   "), std::exception);
}

TEST_F(KModDoKillTask, MissingTaskkillIsLoggedNotRaised) {
  QTemporaryDir empty;
  // PATH is swapped for an empty folder so taskkill cannot be found; it is put back before the
  // asserts, so a failing assert cannot leave it changed.
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", empty.path().toUtf8());
  TKMod kmod;
  kmod.setConsoleFolder(empty.path());
  EXPECT_NO_THROW(kmod.doKillTask("ovl_dhcp.exe"));
  qputenv("PATH", oldPath);
  ASSERT_EQ(lines().size(), 1u);
  // rfind at position 0 checks that the single log line starts with this prefix.
  EXPECT_EQ(lines()[0].rfind("Quill doKillTask Exception: ", 0), 0u) << lines()[0];
}

TEST_F(KModDoKillTask, EndsTheNamedProgramThroughTheStagedTaskkill) {
  // The pid in the name keeps it unique to this test run, so only this child matches the name
  // given to doKillTask.
  const std::string name = "ovl_dhcp-" + std::to_string(::getpid()) + ".exe";
  // The name goes in as argv[0] of sleep, which is what the kill must match; 60 seconds outlasts
  // the wait below.
  std::vector<char*> argv{const_cast<char*>(name.c_str()), const_cast<char*>("60"), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, "/bin/sleep", nullptr, nullptr, argv.data(), environ), 0);

  TKMod kmod;
  kmod.setConsoleFolder(OVL_STAGE_DIR);
  kmod.doKillTask(QString::fromStdString(name));

  int status = 0;
  pid_t done = 0;
  // Polls up to 300 times, 10 ms apart (about 3 s); WNOHANG gives 0 while the child still runs.
  for (int i = 0; i < 300 && done == 0; ++i) {
    done = ::waitpid(pid, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(10ms);
  }
  // A child still alive is killed and reaped here so it does not outlive the test.
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "the process was not ended";
  }
  // The child must have ended by SIGKILL, not by finishing its sleep, and doKillTask must log
  // nothing.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_TRUE(lines().empty());
}

}  // namespace
