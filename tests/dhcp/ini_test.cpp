// ovl_dhcp.ini: what the console writes and the launcher reads back, the dnsmasq switches made
// from it, and the texts the reader refuses with their reasons.
#include <gtest/gtest.h>

#include <stdexcept>

#include "dhcp/dnsmasq_args.h"
#include "dhcp/ini.h"

namespace dhcp {
namespace {

// What the console writes for its dialog's values, byte for byte.
struct WrittenIni {
  const char* name;
  IniValues values;
  std::string text;
};
// Each expected file is built from these pieces in order: head, then range, then the boot piece
// only when network boot is on, then a [SERVICE] section last only when a service user is set.
const std::string kHead24 = "[LISTEN_ON]\r\n192.168.16.1\r\n[LOGGING]\r\nLogLevel=None\r\n[RANGE_SET]\r\n";
const std::string kRange24 = "DHCPRange=192.168.16.0-192.168.16.254\r\nSubnetMask=255.255.255.0\r\nAddressTime=360\r\n";
const std::string kBoot24 = "NextServer=192.168.16.1\r\nTFTPServerName=192.168.16.1\r\nBootFileOption=pxelinux.0\r\n";
const std::string kHead26 = "[LISTEN_ON]\r\n192.168.1.70\r\n[LOGGING]\r\nLogLevel=None\r\n[RANGE_SET]\r\n";
const std::string kRange26 = "DHCPRange=192.168.1.64-192.168.1.126\r\nSubnetMask=255.255.255.192\r\nAddressTime=360\r\n";
const std::string kBoot26 = "NextServer=192.168.1.70\r\nTFTPServerName=192.168.1.70\r\nBootFileOption=pxelinux.0\r\n";
// Both value sets start with network boot off and no service user; with() sets those two per case.
const IniValues k24{"192.168.16.1", "192.168.16.0", "192.168.16.254", "255.255.255.0", false, ""};
const IniValues k26{"192.168.1.70", "192.168.1.64", "192.168.1.126", "255.255.255.192", false, ""};
// Takes the values by copy, so the shared constants stay unchanged for the other cases.
IniValues with(IniValues values, bool networkBoot, const std::string& user = "") {
  values.networkBoot = networkBoot;
  values.serviceUser = user;
  return values;
}
// Six cases: each mask with and without network boot, and one of each mask with a service user.
const WrittenIni kWritten[] = {
    {"/24 DHCP alone", k24, kHead24 + kRange24},
    {"/24 network boot", with(k24, true), kHead24 + kRange24 + kBoot24},
    {"/26 DHCP alone", k26, kHead26 + kRange26},
    {"/26 network boot", with(k26, true), kHead26 + kRange26 + kBoot26},
    {"/24 DHCP alone, service user", with(k24, false, "dhcpd"), kHead24 + kRange24 + "[SERVICE]\r\nUser=dhcpd\r\n"},
    {"/26 network boot, service user", with(k26, true, "dhcp-1.x_y"),
     kHead26 + kRange26 + kBoot26 + "[SERVICE]\r\nUser=dhcp-1.x_y\r\n"},
};

// These four strings reappear in the expected arguments as --interface, --dhcp-leasefile, --user
// and --group.
const LaunchPlace kPlace{"veth0", "/tmp/x/ovl_dhcp.", "nobody", "nogroup"};

// The contract between the console and the launcher: the text is written exactly so, and the
// launcher reads back the values the console wrote, with CR LF or LF lines.
TEST(DhcpIni, WhatTheConsoleWritesTheLauncherReadsBack) {
  for (const auto& c : kWritten) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formatIni(c.values), c.text);
    // Removing every CR gives the same file with LF-only lines, which is parsed as a second text
    // below.
    std::string lfText = c.text;
    std::erase(lfText, '\r');
    for (const std::string& text : {c.text, lfText}) {
      std::string error;
      auto read = parseIni(text, error);
      // Stops this case at the first text the reader refuses and shows the reader's own error.
      ASSERT_TRUE(read) << error;
      EXPECT_EQ(formatIpv4(read->listenAddress), c.values.serverAddress);
      EXPECT_EQ(formatIpv4(read->rangeFirst), c.values.rangeFirst);
      EXPECT_EQ(formatIpv4(read->rangeLast), c.values.rangeLast);
      EXPECT_EQ(formatIpv4(read->subnetMask), c.values.subnetMask);
      EXPECT_EQ(read->leaseSeconds, kLeaseSeconds);
      // LogLevel=None, present in every head, is read as quiet.
      EXPECT_TRUE(read->quiet);
      EXPECT_EQ(read->nextServer.has_value(), c.values.networkBoot);
      EXPECT_EQ(formatIpv4(read->nextServer.value_or(0)), c.values.networkBoot ? c.values.serverAddress : "0.0.0.0");
      EXPECT_EQ(read->tftpServerName, c.values.networkBoot ? c.values.serverAddress : "");
      EXPECT_EQ(read->bootFile, c.values.networkBoot ? kBootFile : "");
      EXPECT_EQ(read->serviceUser, c.values.serviceUser);
    }
  }
}

// Nothing the console writes can start another line or leave the range out: a table of hostile
// texts in each value.
TEST(DhcpIni, WriterRefusesAnUncheckedRangeAndValuesThatAreNotAddressesOrPlainNames) {
  // An empty range and mask are refused with an exception rather than written.
  EXPECT_THROW(formatIni({"192.168.16.1", "", "", "", false, ""}), std::invalid_argument);
  // Each value is a valid address followed by something that must not reach the file: line breaks,
  // an injected section, NUL, control bytes, multi-byte sequences, a trailing space, or a
  // 5000-digit tail.
  const std::string hostile[] = {
      "192.168.16.1\r",
      "192.168.16.1\nNextServer=10.6.6.6",
      "192.168.16.1\r\n[SERVICE]\r\nUser=root",
      std::string("192.168.16.1\0", 13),
      "192.168.16.1\x01",
      "192.168.16.1\x7F",
      "192.168.16.1\xC2\x85",
      "192.168.16.1\xE2\x80\xA8",
      "192.168.16.1 ",
      "192.168.16.1," + std::string(5000, '9'),
  };
  // Member pointers let one loop plant each hostile value in each of the five string fields in
  // turn.
  std::string IniValues::*const fields[] = {&IniValues::serverAddress, &IniValues::rangeFirst, &IniValues::rangeLast,
                                            &IniValues::subnetMask, &IniValues::serviceUser};
  for (std::string IniValues::*field : fields) {
    for (const std::string& bad : hostile) {
      // Starts from a complete network-boot set with a user, so the planted field is the only
      // thing wrong.
      IniValues values = with(k24, true, "dhcpd");
      values.*field = bad;
      SCOPED_TRACE(bad);
      try {
        formatIni(values);
        ADD_FAILURE() << "written";
      } catch (const std::invalid_argument& refused) {
        // The refusal message must hold no CR or LF, so a bad value quoted in it cannot start a
        // line of its own.
        EXPECT_EQ(std::string(refused.what()).find_first_of("\r\n"), std::string::npos) << refused.what();
      }
    }
  }
  // A service user must be a plain name: space, comma and quote are refused even though none of
  // them breaks a line.
  for (const char* bad : {"a b", "a,b", "a\"b"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(formatIni(with(k24, false, bad)), std::invalid_argument);
  }
}

TEST(DhcpIni, FilesBesideTheProgramAreNamedLikeIt) {
  // The INI path is the program's path with its extension swapped, keeping the folder.
  EXPECT_EQ(besideProgram("/run/user/1000/ovl4_quill-ab12/ovl_dhcp.exe", kIniExtension),
            "/run/user/1000/ovl4_quill-ab12/ovl_dhcp.ini");
  // The lease file is the program's path cut after the dot.
  EXPECT_EQ(besideProgram("/tmp/x/ovl_dhcp.exe", kLeaseExtension), "/tmp/x/ovl_dhcp.");
  // A bare name with no folder gets the same treatment.
  EXPECT_EQ(besideProgram("ovl_dhcp.exe", kIniExtension), "ovl_dhcp.ini");
}

TEST(DhcpIni, DhcpAloneGivesOneRangeWithoutBootOptions) {
  std::string error;
  auto settings = parseIni(kHead24 + kRange24, error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(formatIpv4(settings->listenAddress), "192.168.16.1");
  EXPECT_EQ(settings->leaseSeconds, 360u);
  EXPECT_FALSE(settings->nextServer);
  EXPECT_EQ(settings->serviceUser, "");
  // The network address and the server's own address are not handed out.
  const std::vector<std::string> expected = {
      "--keep-in-foreground", "--conf-file=/dev/null", "--port=0", "--no-resolv", "--no-hosts",
      "--pid-file", "--user=nobody", "--interface=veth0", "--bind-interfaces",
      "--dhcp-leasefile=/tmp/x/ovl_dhcp.", "--dhcp-authoritative", "--log-facility=/dev/null",
      "--group=nogroup", "--dhcp-range=192.168.16.2,192.168.16.254,255.255.255.0,360"};
  EXPECT_EQ(dnsmasqArguments(*settings, kPlace), expected);
}

TEST(DhcpIni, NetworkBootSplitsTheRangeAroundTheServerAndAddsBootOptions) {
  std::string error;
  auto settings = parseIni(kHead26 + kRange26 + kBoot26, error);
  ASSERT_TRUE(settings) << error;
  auto args = dnsmasqArguments(*settings, kPlace);
  // Only the last four arguments differ from the DHCP-only case: two ranges and two boot options.
  const std::vector<std::string> tail(args.end() - 4, args.end());
  // Range .64 to .126 with the server at .70: .64 is dropped as the network, leaving .65 to .69
  // below the server and .71 to .126 above. Boot file, empty server name and server address form
  // --dhcp-boot, and option 66 is forced to the server address.
  const std::vector<std::string> expected = {
      "--dhcp-range=192.168.1.65,192.168.1.69,255.255.255.192,360",
      "--dhcp-range=192.168.1.71,192.168.1.126,255.255.255.192,360",
      "--dhcp-boot=pxelinux.0,,192.168.1.70", "--dhcp-option-force=66,192.168.1.70"};
  EXPECT_EQ(tail, expected);
}

TEST(DhcpIni, ServiceSectionNamesTheUser) {
  std::string error;
  auto settings = parseIni(kHead24 + kRange24 + "[SERVICE]\r\nUser=dhcpd\r\n", error);
  ASSERT_TRUE(settings) << error;
  // The [SERVICE] section is read back into serviceUser unchanged.
  EXPECT_EQ(settings->serviceUser, "dhcpd");
}

TEST(DhcpIni, RefusesWhatDoesNotDescribeOneService) {
  const std::string head = "[LISTEN_ON]\n192.168.16.1\n[RANGE_SET]\n";
  const std::string rest = "SubnetMask=255.255.255.0\nAddressTime=360\n";
  struct Case {
    // The text handed to the reader, here with LF-only lines.
    std::string text;
    // A fragment the error message must contain, so each case is refused for its own reason and
    // not an earlier one.
    std::string reason;
  } cases[] = {
      {"", "no listen address"},
      {head + "DHCPRange=192.168.17.1-192.168.17.9\n" + rest, "outside the network"},
      {head + "DHCPRange=192.168.16.1-192.168.17.9\n" + rest, "outside the network"},
      {head + "DHCPRange=192.168.16.9-192.168.16.2\n" + rest, "ends before it begins"},
      {head + "DHCPRange=192.168.16.2\n" + rest, "two addresses"},
      {head + "DHCPRange=192.168.16.2-192.168.16.9\nSubnetMask=255.0.255.0\nAddressTime=360\n", "not a subnet mask"},
      {head + "DHCPRange=192.168.16.2-192.168.16.9\nSubnetMask=0.0.0.0\nAddressTime=360\n", "not a subnet mask"},
      {head + "DHCPRange=192.168.16.2-192.168.16.9\nSubnetMask=255.255.255.0\nAddressTime=6m\n", "not a number"},
      {head + "DHCPRange=192.168.16.2-192.168.16.9\nSubnetMask=255.255.255.0\nAddressTime=-1\n", "not a number"},
      {head + "DHCPRange=192.168.16.2-192.168.16.9\nSubnetMask=255.255.255.0\n", "no AddressTime"},
      {head + "DHCPRange=192.168.16.2-192.168.16.9\n" + rest + "Comment=" + std::string(600, 'x') + "\n", "longer than"},
      {head + "DHCPRange=192.168.16.2-192.168.16.9\n" + rest + "Script=/bin/sh\n", "unknown entry"},
      {"[LISTEN_ON]\n192.168.16.256\n", "not an IPv4 address"},
      {"[LISTEN_ON]\n192.168.16.1\n192.168.16.2\n", "more than one"},
      {"[DNS]\nx=1\n", "unknown section"},
      {head + "DHCPRange=192.168.16.2-192.168.16.9\n" + rest + "BootFileOption=a,b\n", "plain file name"},
      {head + "DHCPRange=192.168.16.2-192.168.16.9\n" + rest + "NextServer=192.168.16.1\n", "without BootFileOption"},
      {head + "DHCPRange=192.168.16.2-192.168.16.9\n" + rest + "[SERVICE]\nUser=a b\n", "not a plain name"},
      {head + "DHCPRange=192.168.16.2-192.168.16.9\n" + rest + "[SERVICE]\nGroup=root\n", "unknown entry"},
      // An entry given twice is neither taken: one may have been smuggled in ahead of the other.
      {head + "DHCPRange=192.168.16.2-192.168.16.9\n" + rest + "dhcprange=192.168.16.2-192.168.16.200\n",
       "dhcprange given twice"},
      {head + "NextServer=192.168.16.9\nDHCPRange=192.168.16.2-192.168.16.9\n" + rest +
           "BootFileOption=pxelinux.0\nNextServer=192.168.16.1\n",
       "NextServer given twice"},
      {"[LOGGING]\nLogLevel=None\n" + head + "DHCPRange=192.168.16.2-192.168.16.9\n" + rest +
           "[LOGGING]\nLogLevel=All\n",
       "LogLevel given twice"},
      {head + "DHCPRange=192.168.16.2-192.168.16.9\n" + rest + "[SERVICE]\nUser=dhcpd\nUser=root\n",
       "User given twice"},
  };
  for (const auto& c : cases) {
    // Only the first 200 characters are traced, so the 600-character comment case stays short in
    // failure output.
    SCOPED_TRACE(c.text.substr(0, 200));
    std::string error;
    EXPECT_FALSE(parseIni(c.text, error));
    // Shows the full error when the expected reason is missing from it.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // Every refusal is a single line, with no newline anywhere in the message.
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace dhcp
