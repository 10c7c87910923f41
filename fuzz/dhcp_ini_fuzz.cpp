// Fuzzes ovl_dhcp.exe's INI reader and the dnsmasq command line made from what it accepts:
// anything accepted describes one service inside the listen address's network, and every
// argument built from it is a single well-formed switch.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dhcp/dnsmasq_args.h"
#include "dhcp/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto settings = dhcp::parseIni(text, error);
  if (!settings) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  dhcp::Ipv4 network = settings->listenAddress & settings->subnetMask;
  if ((settings->rangeFirst & settings->subnetMask) != network || settings->rangeFirst > settings->rangeLast) {
    std::abort();
  }
  for (const auto& arg : dhcp::dnsmasqArguments(*settings, {"eth0", "/tmp/ovl_dhcp.", "root", "root"})) {
    if (arg.rfind("--", 0) != 0 || arg.find_first_of(" \n\r\t") != std::string::npos) std::abort();
  }
  return 0;
}
