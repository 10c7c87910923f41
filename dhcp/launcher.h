// The whole of ovl_dhcp.exe: reads the INI beside the program, checks it against this machine
// and executes dnsmasq in the program's place, keeping its argv[0].
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dhcp/ini.h"

namespace dhcp {

// The name of the interface that holds `address` as one of its IPv4 addresses; nullopt when none.
std::optional<std::string> interfaceHolding(Ipv4 address);

// The program file of dnsmasq in the first of these ':'-separated folders that has it; empty if
// none has.
std::string findDnsmasq(const std::string& searchPath);

// Where the program looks for dnsmasq: PATH, then the system's program folders (a user's PATH
// often lacks /usr/sbin).
std::string dnsmasqSearchPath();

// The user dnsmasq drops to after opening its sockets and lease file: [SERVICE] User= of the INI,
// else "nobody" when this program runs as root, else its own user. Empty, with `error` set, when
// that user does not exist.
std::string serviceUser(const DhcpSettings& settings, std::string& error);

// What the program does, decided without running anything: the dnsmasq file and its full argv
// (argv[0] = `argv0`), or the one line that says why it refuses.
struct LaunchPlan {
  std::string program;
  std::vector<std::string> argv;
  std::string error;  // non-empty: refuse with this line
};

// `programPath` is the program's own file; the INI and the lease file lie beside it.
LaunchPlan planLaunch(const std::string& argv0, const std::vector<std::string>& args,
                      const std::string& programPath, const std::string& searchPath);

// Runs the plan: executes dnsmasq (returns only when that fails) or prints the refusal.
// Returns the exit code.
int runLaunch(const LaunchPlan& plan);

}  // namespace dhcp
