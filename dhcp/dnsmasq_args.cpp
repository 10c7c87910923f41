// Turns DhcpSettings into dnsmasq's switches.
#include "dhcp/dnsmasq_args.h"

namespace dhcp {

// A client given the network, broadcast or server address could not talk to anyone.
std::vector<std::pair<Ipv4, Ipv4>> usableRanges(const DhcpSettings& s) {
  Ipv4 network = s.listenAddress & s.subnetMask;
  Ipv4 broadcast = network | ~s.subnetMask;
  Ipv4 first = s.rangeFirst;
  Ipv4 last = s.rangeLast;
  // A /31 or /32 has no network and broadcast address to leave out.
  if (broadcast - network >= 3) {
    if (first == network) ++first;
    if (last == broadcast) --last;
  }
  std::vector<std::pair<Ipv4, Ipv4>> ranges;
  if (first > last) return ranges;
  if (s.listenAddress < first || s.listenAddress > last) {
    ranges.emplace_back(first, last);
    return ranges;
  }
  if (s.listenAddress > first) ranges.emplace_back(first, s.listenAddress - 1);
  if (s.listenAddress < last) ranges.emplace_back(s.listenAddress + 1, last);
  return ranges;
}

std::vector<std::string> dnsmasqArguments(const DhcpSettings& s, const LaunchPlace& place) {
  std::vector<std::string> args = {
      "--keep-in-foreground",
      "--conf-file=/dev/null",
      "--port=0",  // no DNS service
      "--no-resolv",
      "--no-hosts",
      "--pid-file",  // no argument: no PID file
      "--user=" + place.userName,
      "--interface=" + place.interfaceName,
      "--bind-interfaces",
      "--dhcp-leasefile=" + place.leaseFile,
      "--dhcp-authoritative",
      s.quiet ? "--log-facility=/dev/null" : "--log-facility=-",
  };
  if (!place.groupName.empty()) args.push_back("--group=" + place.groupName);
  std::string tail = "," + formatIpv4(s.subnetMask) + "," + std::to_string(s.leaseSeconds);
  for (auto [first, last] : usableRanges(s)) {
    args.push_back("--dhcp-range=" + formatIpv4(first) + "," + formatIpv4(last) + tail);
  }
  if (!s.bootFile.empty()) {
    // The boot file and the next server (siaddr) of the reply's fixed fields.
    std::string boot = "--dhcp-boot=" + s.bootFile;
    if (s.nextServer) boot += ",," + formatIpv4(*s.nextServer);
    args.push_back(boot);
  }
  // Option 66, sent whether or not the client asked for it.
  if (!s.tftpServerName.empty()) args.push_back("--dhcp-option-force=66," + s.tftpServerName);
  return args;
}

}  // namespace dhcp
