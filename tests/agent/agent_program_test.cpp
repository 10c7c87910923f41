// The built ovl_agent program: its output on this machine and its other command lines.
#include <gtest/gtest.h>

#include <regex>

#include "agent/address_list.h"
#include "tests/support/process.h"

namespace {

using testsupport::ProcessResult;

ProcessResult runAgentProgram(const std::vector<std::string>& args) {
  std::vector<std::string> argv{OVL_AGENT_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::runProgram(argv);
}

TEST(AgentProgram, IpPrintsThisMachinesUsableAddressesWithCrLf) {
  ProcessResult run = runAgentProgram({"ip"});
  EXPECT_EQ(run.exitCode, 0);
  // The same list as the library reads from the system, and each line a plain dotted address.
  EXPECT_EQ(run.out, agent::addressList(agent::systemAdapters()->adapterAddresses()));
  const std::regex line(R"((\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})\r\n)");
  std::string rest = run.out;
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
    ProcessResult run = runAgentProgram(args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
  }
}

TEST(AgentProgram, OutputThatCannotBeWrittenGivesNonZeroExit) {
  if (agent::addressList(agent::systemAdapters()->adapterAddresses()).empty()) {
    GTEST_SKIP() << "this machine has no usable address, so the agent has nothing to write";
  }
  // Its output on a device that is always full.
  EXPECT_NE(testsupport::runProgram({"/bin/sh", "-c", "exec \"$0\" ip >/dev/full", OVL_AGENT_PATH}).exitCode, 0);
  EXPECT_EQ(runAgentProgram({"ip"}).exitCode, 0);
}

}  // namespace
