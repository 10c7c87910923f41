// The dnsmasq command line that gives the service an INI describes, and nothing more.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "dhcp/ini.h"

namespace dhcp {

struct LaunchPlace {
  std::string interfaceName;  // the interface that holds the listen address
  std::string leaseFile;      // beside the program, in the console's run folder
  std::string userName;       // the user dnsmasq runs as once its sockets and lease file are open
  std::string groupName;      // that user's own group; empty: dnsmasq's default
};

// The pieces of the INI's range that may be handed out: without the network and broadcast
// addresses of the listen network and without the server's own address. Up to two pieces; none
// when the range holds nothing else.
std::vector<std::pair<Ipv4, Ipv4>> usableRanges(const DhcpSettings& settings);

// dnsmasq's arguments after argv[0]: DHCP only (DNS off), in the foreground, no system
// configuration file, no PID file, leases in `place.leaseFile`.
std::vector<std::string> dnsmasqArguments(const DhcpSettings& settings, const LaunchPlace& place);

}  // namespace dhcp
