// The built ovl_agent program: its output on this machine and its other command lines.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "agent/address_list.h"

extern char** environ;

namespace {

struct RunResult {
  std::string output;
  int exitCode = -1;
};

RunResult runAgentProgram(const std::vector<std::string>& args, const char* outputFile = nullptr) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_addclose(&actions, fds[0]);
  if (outputFile != nullptr) {
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile, O_WRONLY, 0);
  }
  std::vector<char*> argv{const_cast<char*>("ovl_agent.exe")};
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, OVL_AGENT_PATH, &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  RunResult result;
  char block[512];
  ssize_t got;
  while ((got = ::read(fds[0], block, sizeof block)) > 0) result.output.append(block, got);
  ::close(fds[0]);
  if (rc != 0) return result;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

TEST(AgentProgram, IpPrintsThisMachinesUsableAddressesWithCrLf) {
  RunResult run = runAgentProgram({"ip"});
  EXPECT_EQ(run.exitCode, 0);
  // The same list as the library reads from the system, and each line a plain dotted address.
  EXPECT_EQ(run.output, agent::addressList(agent::systemAdapters()->adapterAddresses()));
  const std::regex line(R"((\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})\r\n)");
  std::string rest = run.output;
  std::smatch match;
  while (!rest.empty()) {
    ASSERT_TRUE(std::regex_search(rest, match, line, std::regex_constants::match_continuous)) << rest;
    EXPECT_TRUE(agent::isUsableAddress(match[1].str())) << match[1];
    rest = match.suffix();
  }
}

TEST(AgentProgram, OtherCommandLinesPrintNothingAndExitZero) {
  const std::vector<std::vector<std::string>> commandLines = {{"IP"}, {}, {"ip", "ip"}};
  for (const auto& args : commandLines) {
    SCOPED_TRACE(testing::PrintToString(args));
    RunResult run = runAgentProgram(args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
  }
}

TEST(AgentProgram, OutputThatCannotBeWrittenGivesNonZeroExit) {
  if (agent::addressList(agent::systemAdapters()->adapterAddresses()).empty()) {
    GTEST_SKIP() << "this machine has no usable address, so the agent has nothing to write";
  }
  EXPECT_NE(runAgentProgram({"ip"}, "/dev/full").exitCode, 0);
  EXPECT_EQ(runAgentProgram({"ip"}).exitCode, 0);
}

}  // namespace
