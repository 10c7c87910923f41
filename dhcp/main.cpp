// ovl_dhcp.exe [-v]: the DHCP server that the console writes into the TEMP folder; it reads
// ovl_dhcp.ini beside itself and becomes dnsmasq serving exactly that.
#include <filesystem>

#include "dhcp/launcher.h"

int main(int argc, char** argv) {
  std::error_code ec;
  std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  std::vector<std::string> args(argv + 1, argv + argc);
  return dhcp::runLaunch(dhcp::planLaunch(argc > 0 ? argv[0] : "ovl_dhcp.exe", args, self,
                                           dhcp::dnsmasqSearchPath()));
}
