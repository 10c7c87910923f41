// ovl_dhcp.exe's plan and its refusals: each ends at once with one line on standard error and
// a non-zero exit, and starts nothing.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "dhcp/launcher.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace dhcp {
namespace {

namespace fs = std::filesystem;

class DhcpProgram : public testing::Test {
 protected:
  void SetUp() override { fs::copy_file(OVL_DHCP_PROGRAM, m_program); }

  void writeIni(const std::string& text) { testsupport::writeFile(m_folder / "ovl_dhcp.ini", text); }

  // Runs the program with `args`; its exit code and what it wrote on standard error.
  std::pair<int, std::string> run(const std::string& args) {
    std::string command = m_program.string() + " " + args + " 2>" + (m_folder / "err").string();
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testsupport::readFile(m_folder / "err")};
  }

  testsupport::TempFolder m_temp;
  const fs::path& m_folder = m_temp.path();
  fs::path m_program = m_folder / "ovl_dhcp.exe";
};

const char* kLoopbackIni =
    "[LISTEN_ON]\r\n127.0.0.1\r\n[LOGGING]\r\nLogLevel=None\r\n[RANGE_SET]\r\n"
    "DHCPRange=127.0.0.0-127.0.0.254\r\nSubnetMask=255.255.255.0\r\nAddressTime=360\r\n";

TEST_F(DhcpProgram, RefusalsEndAtOnceWithOneLine) {
  struct Case {
    const char* ini;  // nullptr: no INI at all
    const char* args;
    const char* reason;
  } cases[] = {
      {nullptr, "-v", "cannot read"},
      {"[LISTEN_ON]\n192.168.16.1\n[RANGE_SET]\nSubnetMask=255.255.0.255\n", "-v", "not a subnet mask"},
      // TEST-NET-3: an address no interface of a test machine holds.
      {"[LISTEN_ON]\n203.0.113.77\n[RANGE_SET]\nDHCPRange=203.0.113.10-203.0.113.20\n"
       "SubnetMask=255.255.255.0\nAddressTime=360\n", "-v", "no interface holds the listen address 203.0.113.77"},
      {kLoopbackIni, "-x", "usage"},
      // Only the network and the server's own address: nothing left to hand out.
      {"[LISTEN_ON]\n127.0.0.1\n[RANGE_SET]\nDHCPRange=127.0.0.0-127.0.0.1\n"
       "SubnetMask=255.255.255.0\nAddressTime=360\n", "-v", "leaves no address to hand out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    fs::remove(m_folder / "ovl_dhcp.ini");
    if (c.ini != nullptr) writeIni(c.ini);
    auto [code, err] = run(c.args);
    EXPECT_NE(code, 0);
    EXPECT_EQ(err.rfind("ovl_dhcp: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

TEST_F(DhcpProgram, PlanKeepsItsOwnNameAndFindsTheInterfaceAndLeaseFileBesideIt) {
  writeIni(kLoopbackIni);
  LaunchPlan plan = planLaunch("ovl_dhcp.exe", {"-v"}, m_program.string(), dnsmasqSearchPath());
  ASSERT_EQ(plan.error, "");
  EXPECT_EQ(fs::path(plan.program).filename(), "dnsmasq");
  ASSERT_FALSE(plan.argv.empty());
  EXPECT_EQ(plan.argv[0], "ovl_dhcp.exe");
  auto has = [&](const std::string& arg) { return std::find(plan.argv.begin(), plan.argv.end(), arg) != plan.argv.end(); };
  EXPECT_TRUE(has("--interface=lo"));
  EXPECT_TRUE(has("--dhcp-leasefile=" + (m_folder / "ovl_dhcp.").string()));

  // Root's dnsmasq drops to nobody; anyone else's stays who it is.
  EXPECT_TRUE(has(::geteuid() == 0 ? "--user=nobody" : "--user=" + std::string(::getpwuid(::geteuid())->pw_name)));

  // Without dnsmasq on the search path the plan is a refusal.
  LaunchPlan missing = planLaunch("ovl_dhcp.exe", {"-v"}, m_program.string(), m_folder.string());
  EXPECT_NE(missing.error.find("dnsmasq is not installed"), std::string::npos);
  EXPECT_TRUE(missing.argv.empty());
}

TEST_F(DhcpProgram, ServiceSectionChoosesTheUserAndAnUnknownOneIsRefused) {
  writeIni(std::string(kLoopbackIni) + "[SERVICE]\r\nUser=root\r\n");
  LaunchPlan plan = planLaunch("ovl_dhcp.exe", {"-v"}, m_program.string(), dnsmasqSearchPath());
  ASSERT_EQ(plan.error, "");
  EXPECT_NE(std::find(plan.argv.begin(), plan.argv.end(), "--user=root"), plan.argv.end());
  EXPECT_NE(std::find(plan.argv.begin(), plan.argv.end(), "--group=root"), plan.argv.end());

  writeIni(std::string(kLoopbackIni) + "[SERVICE]\r\nUser=ovl-no-such-user\r\n");
  auto [code, err] = run("-v");
  EXPECT_NE(code, 0);
  EXPECT_NE(err.find("no user named ovl-no-such-user"), std::string::npos) << err;
}

}  // namespace
}  // namespace dhcp
