// The built taskkill program against real processes started under long, unique names.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/taskkill/process_table.h"
#include "tests/support/process.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Starts `program` with argv[0] set to `name`; returns its pid. Its output goes nowhere, so a
// process that outlives the test never keeps the test runner waiting on the test's output.
pid_t spawnNamed(const std::string& program, const std::string& name, std::vector<std::string> args) {
  std::vector<char*> argv{const_cast<char*>(name.c_str())};
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

testsupport::ProcessResult runTaskkill(const std::vector<std::string>& args) {
  std::vector<std::string> argv{OVL_TASKKILL_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::runProgram(argv);
}

// The signal that ended our child (or grandchild, with this process as subreaper); 0 while
// it still runs after `patience`, -1 when it exited normally.
int endingSignal(pid_t pid, std::chrono::milliseconds patience = 3000ms) {
  auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    std::this_thread::sleep_for(10ms);
  }
  return 0;
}

class TaskkillProgram : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Orphaned grandchildren come back to this process, so the test can see how they ended.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  }

  void TearDown() override {
    for (pid_t pid : m_started) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  // A unique name longer than the kernel's 15-character comm field.
  std::string uniqueName(const std::string& tail) {
    return "lighttpd-jtweb-" + std::to_string(::getpid()) + tail;
  }

  pid_t startSleeper(const std::string& name) {
    pid_t pid = spawnNamed("/bin/sleep", name, {"60"});
    if (pid > 0) m_started.push_back(pid);
    return pid;
  }

  // A shell under `name` with two sleeping children; returns the shell and fills `children`.
  pid_t startTree(const std::string& name, std::vector<pid_t>& children) {
    pid_t shell = spawnNamed("/bin/sh", name, {"-c", "sleep 60 & sleep 60 & wait"});
    if (shell <= 0) return -1;
    m_started.push_back(shell);
    auto deadline = std::chrono::steady_clock::now() + 3s;
    while (children.size() < 2 && std::chrono::steady_clock::now() < deadline) {
      children.clear();
      for (const auto& process : platform::taskkill::readProcessTable())
        if (process.parent == shell && process.name == "sleep") children.push_back(process.pid);
      std::this_thread::sleep_for(10ms);
    }
    m_started.insert(m_started.end(), children.begin(), children.end());
    return shell;
  }

  std::vector<pid_t> m_started;
};

TEST_F(TaskkillProgram, ForceWithTreeEndsTheNamedProcessAndItsDescendantsOnly) {
  const std::string name = uniqueName(".exe");
  ASSERT_GT(name.size(), 15u);
  std::vector<pid_t> children;
  pid_t shell = startTree(name, children);
  ASSERT_GT(shell, 0);
  ASSERT_EQ(children.size(), 2u);
  // Look-alikes: a longer name sharing the first 15 characters, a prefix, a suffix.
  pid_t longer = startSleeper(name + ".old");
  pid_t shorter = startSleeper(uniqueName(""));
  pid_t prefixed = startSleeper("x" + name);

  testsupport::ProcessResult run = runTaskkill({"/im", name, "/t", "/f"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("SUCCESS: The process \"" + name + "\" with PID " + std::to_string(shell)),
            std::string::npos)
      << run.out;

  EXPECT_EQ(endingSignal(shell), SIGKILL);
  for (pid_t child : children) EXPECT_EQ(endingSignal(child), SIGKILL);
  for (pid_t other : {longer, shorter, prefixed}) EXPECT_EQ(endingSignal(other, 200ms), 0) << other;
}

TEST_F(TaskkillProgram, WithoutForceSendsTerminateAndWithoutTreeLeavesChildren) {
  const std::string name = uniqueName(".exe");
  std::vector<pid_t> children;
  pid_t shell = startTree(name, children);
  ASSERT_GT(shell, 0);
  ASSERT_EQ(children.size(), 2u);

  testsupport::ProcessResult run = runTaskkill({"/FI", "IMAGENAME eq " + name});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("SUCCESS: Sent termination signal"), std::string::npos) << run.out;

  EXPECT_EQ(endingSignal(shell), SIGTERM);
  for (pid_t child : children) EXPECT_EQ(endingSignal(child, 200ms), 0) << child;
}

TEST_F(TaskkillProgram, NoMatchIsNoError) {
  testsupport::ProcessResult run = runTaskkill({"/IM", uniqueName(".nothing"), "/T", "/F"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "INFO: No tasks running with the specified criteria.\n");
}

TEST_F(TaskkillProgram, BadCommandLineEndsNothing) {
  const std::string name = uniqueName(".exe");
  pid_t sleeper = startSleeper(name);
  testsupport::ProcessResult run = runTaskkill({"/IM", name, "/Q"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("ERROR: Invalid argument/option - '/Q'."), std::string::npos) << run.out;
  EXPECT_EQ(endingSignal(sleeper, 200ms), 0);
}

}  // namespace
