// The INI reader: the files the console writes, and the texts it refuses with their reasons.
#include <gtest/gtest.h>

#include "dhcp/dnsmasq_args.h"
#include "dhcp/ini.h"

namespace dhcp {
namespace {

const char* kDhcpOnly24 =
    "[LISTEN_ON]\r\n192.168.16.1\r\n[LOGGING]\r\nLogLevel=None\r\n[RANGE_SET]\r\n"
    "DHCPRange=192.168.16.0-192.168.16.254\r\nSubnetMask=255.255.255.0\r\nAddressTime=360\r\n";
const char* kBoot26 =
    "[LISTEN_ON]\n192.168.1.70\n[LOGGING]\nLogLevel=None\n[RANGE_SET]\n"
    "DHCPRange=192.168.1.64-192.168.1.126\nSubnetMask=255.255.255.192\nAddressTime=360\n"
    "NextServer=192.168.1.70\nTFTPServerName=192.168.1.70\nBootFileOption=pxelinux.0\n";

const LaunchPlace kPlace{"veth0", "/tmp/x/ovl_dhcp.", "nobody", "nogroup"};

TEST(DhcpIni, DhcpAloneGivesOneRangeWithoutBootOptions) {
  std::string error;
  auto settings = parseIni(kDhcpOnly24, error);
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
  auto settings = parseIni(kBoot26, error);
  ASSERT_TRUE(settings) << error;
  auto args = dnsmasqArguments(*settings, kPlace);
  const std::vector<std::string> tail(args.end() - 4, args.end());
  const std::vector<std::string> expected = {
      "--dhcp-range=192.168.1.65,192.168.1.69,255.255.255.192,360",
      "--dhcp-range=192.168.1.71,192.168.1.126,255.255.255.192,360",
      "--dhcp-boot=pxelinux.0,,192.168.1.70", "--dhcp-option-force=66,192.168.1.70"};
  EXPECT_EQ(tail, expected);
}

TEST(DhcpIni, ServiceSectionNamesTheUser) {
  std::string error;
  auto settings = parseIni(std::string(kDhcpOnly24) + "[SERVICE]\r\nUser=dhcpd\r\n", error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->serviceUser, "dhcpd");
}

TEST(DhcpIni, RefusesWhatDoesNotDescribeOneService) {
  const std::string head = "[LISTEN_ON]\n192.168.16.1\n[RANGE_SET]\n";
  const std::string rest = "SubnetMask=255.255.255.0\nAddressTime=360\n";
  struct Case {
    std::string text;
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 200));
    std::string error;
    EXPECT_FALSE(parseIni(c.text, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace dhcp
