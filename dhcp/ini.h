// ovl_dhcp.ini, the DHCP server's settings: the console writes it (formatIni) and the launcher
// reads it (parseIni): the listen address, the range, mask and lease time, the network boot
// options and the service's user. The reader refuses anything else.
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

// What the console writes: the settings dialog's addresses as dotted text, whether network boot
// is on, and the operator's choice of the user the service runs as.
struct IniValues {
  std::string serverAddress;  // the listen address; with network boot also the boot file server
  std::string rangeFirst;     // the lowest address handed out
  std::string rangeLast;      // the highest address handed out
  std::string subnetMask;
  bool networkBoot = false;
  std::string serviceUser;  // empty: no [SERVICE] section
};

// The lease time the console writes, in seconds.
constexpr std::uint32_t kLeaseSeconds = 360;
// The boot file that network boot names.
constexpr const char* kBootFile = "pxelinux.0";

// The file's text: one line per entry, each ended by CR LF; 8 lines for DHCP alone, 11 with
// network boot, two more with a service user. Throws std::invalid_argument when a range value is
// empty (the dialog has not been checked), an address or the mask is not a dotted quad, or the
// user is not a plain name (letters, digits, ".", "_", "-"), so that no value can start another
// line.
std::string formatIni(const IniValues& values);

// The files beside the DHCP server program are named like it with another extension: the INI
// (".ini") and the lease file (an empty extension, the name ending in "."). Returns the path with
// its extension replaced by `extension`.
std::string besideProgram(const std::string& programPath, const std::string& extension);
constexpr const char* kIniExtension = ".ini";
constexpr const char* kLeaseExtension = ".";

// The longest line that is read; a longer one is refused rather than cut.
constexpr std::size_t kMaxLineLength = 512;

// Parses the INI text (CR LF or LF lines). Returns nullopt and sets `error` to one line that
// names what is wrong when the text is not a complete, consistent DHCP service description. An
// entry given twice in a section (keys compared without regard to case) is refused.
std::optional<DhcpSettings> parseIni(std::string_view text, std::string& error);

}  // namespace dhcp
