// The site exam server's host as an address without the system's name service: the CGI programs
// are linked statically, and glibc's resolver would load NSS modules of the build machine's
// glibc at run time. A numeric address is used as it stands; a name only through the hosts file.
#pragma once

#include <boost/asio/ip/address.hpp>

#include <optional>
#include <string>

namespace common {

inline constexpr const char* kHostsFile = "/etc/hosts";

// A numeric IPv4 (dotted quad) or IPv6 address, or else the first address that the hosts file
// gives `host` as its name or an alias (letter case aside). nullopt when it is neither.
std::optional<boost::asio::ip::address> hostAddress(const std::string& host, const std::string& hostsFile = kHostsFile);

}  // namespace common
