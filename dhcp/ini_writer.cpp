// Writes ovl_dhcp.ini line by line from the console's values, and names the files beside the
// DHCP server program.
#include "dhcp/ini.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "common/line_value.h"

namespace dhcp {
namespace {

// An empty name passes, because the loop never runs; formatIni then simply writes no [SERVICE]
// section. Any byte outside ASCII letters, digits, ".", "_" and "-" fails the name, including CR,
// LF, "=" and every byte with the top bit set.
bool isUserName(const std::string& name) {
  for (char c : name) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                 c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

// The range check runs before the address checks. A dialog that was never filled in therefore
// reports the unset range rather than a malformed address.
std::string formatIni(const IniValues& values) {
  if (values.rangeFirst.empty() || values.rangeLast.empty() || values.subnetMask.empty())
    throw std::invalid_argument("the DHCP address range is not set");
  // Every value stands on a line of its own: addresses must be dotted quads, nothing else.
  const std::pair<const char*, const std::string*> addresses[] = {{"server address", &values.serverAddress},
                                                                   {"lowest address", &values.rangeFirst},
                                                                   {"highest address", &values.rangeLast},
                                                                   {"subnet mask", &values.subnetMask}};
  // The server address has no emptiness check of its own. An empty string still fails here,
  // because parseIpv4 needs four parts.
  for (const auto& [name, address] : addresses)
    if (!parseIpv4(*address))
      throw std::invalid_argument(std::string("the DHCP ") + name + " is not an IPv4 address: " +
                                  common::printable(*address));
  if (!isUserName(values.serviceUser))
    throw std::invalid_argument("the DHCP server's user is not a user name: " + common::printable(values.serviceUser));
  std::string text;
  // Each entry gets CR LF at its end, so 8 calls give 8 lines.
  auto line = [&text](const std::string& entry) { text += entry + "\r\n"; };
  line("[LISTEN_ON]");
  line(values.serverAddress);
  line("[LOGGING]");
  line("LogLevel=None");
  line("[RANGE_SET]");
  line("DHCPRange=" + values.rangeFirst + "-" + values.rangeLast);
  line("SubnetMask=" + values.subnetMask);
  line("AddressTime=" + std::to_string(kLeaseSeconds));
  // The server address also names the boot file server here. These three lines bring the total to
  // 11.
  if (values.networkBoot) {
    line("NextServer=" + values.serverAddress);
    line("TFTPServerName=" + values.serverAddress);
    line(std::string("BootFileOption=") + kBootFile);
  }
  if (!values.serviceUser.empty()) {
    line("[SERVICE]");
    line("User=" + values.serviceUser);
  }
  return text;
}

// Only the last extension is dropped. "/opt/x/ovl_dhcp.exe" with ".ini" gives
// "/opt/x/ovl_dhcp.ini", and with "." it gives "/opt/x/ovl_dhcp.".
std::string besideProgram(const std::string& programPath, const std::string& extension) {
  std::filesystem::path path(programPath);
  return (path.parent_path() / path.stem()).string() + extension;
}

}  // namespace dhcp
