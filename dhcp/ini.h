// Reads ovl_dhcp.ini, the DHCP server's settings that the console writes: the listen address,
// the range, mask and lease time, the network boot options and the service's user. Anything else
// is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dhcp {

// An IPv4 address as a number in host order.
using Ipv4 = std::uint32_t;

// Dotted-decimal text: four parts of 1 to 3 digits, each 0..255; nullopt otherwise.
std::optional<Ipv4> parseIpv4(std::string_view text);
std::string formatIpv4(Ipv4 address);

struct DhcpSettings {
  Ipv4 listenAddress = 0;
  Ipv4 rangeFirst = 0;
  Ipv4 rangeLast = 0;
  Ipv4 subnetMask = 0;
  std::uint32_t leaseSeconds = 0;
  bool quiet = true;  // LogLevel=None
  // Network boot, present when the INI names any of these.
  std::optional<Ipv4> nextServer;
  std::string tftpServerName;
  std::string bootFile;
  // [SERVICE] User=: the user dnsmasq runs as; empty: the launcher's default.
  std::string serviceUser;
};

// The longest line that is read; a longer one is refused rather than cut.
constexpr std::size_t kMaxLineLength = 512;

// Parses the INI text (CR LF or LF lines). Returns nullopt and sets `error` to one line that
// names what is wrong when the text is not a complete, consistent DHCP service description.
std::optional<DhcpSettings> parseIni(std::string_view text, std::string& error);

}  // namespace dhcp
