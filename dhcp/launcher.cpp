// Plans and runs ovl_dhcp.exe: INI, interface, dnsmasq, then exec.
#include "dhcp/launcher.h"

#include <arpa/inet.h>
#include <grp.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "common/file.h"
#include "dhcp/dnsmasq_args.h"

namespace dhcp {
namespace {

// The error_code overload makes a missing path give false instead of throwing. A directory with
// its execute bit set is refused by the regular-file test.
bool isExecutable(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// The user's own group, so that dnsmasq does not keep its built-in default group ("dip").
std::string primaryGroup(const std::string& userName) {
  // Returns empty when either the user or its group cannot be looked up.
  passwd* user = ::getpwnam(userName.c_str());
  group* own = user != nullptr ? ::getgrgid(user->pw_gid) : nullptr;
  return own != nullptr ? own->gr_name : "";
}

}  // namespace

// An INI user wins, then "nobody" for root, then the current user's own name. An empty return is
// the failure signal, and `error` is only written on that path.
std::string serviceUser(const DhcpSettings& settings, std::string& error) {
  // Only root can change user; anyone else's dnsmasq stays who it is.
  std::string name = settings.serviceUser;
  if (name.empty() && ::geteuid() == 0) name = "nobody";
  if (name.empty()) {
    passwd* self = ::getpwuid(::geteuid());
    if (self == nullptr) error = "the user this program runs as has no name";
    return self != nullptr ? self->pw_name : "";
  }
  if (::getpwnam(name.c_str()) == nullptr) {
    error = "no user named " + name + " for the DHCP service";
    return {};
  }
  return name;
}

// Addresses are compared in host order, and the first matching interface wins. A getifaddrs
// failure looks the same as no match.
std::optional<std::string> interfaceHolding(Ipv4 address) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    auto* in = reinterpret_cast<sockaddr_in*>(entry->ifa_addr);
    if (ntohl(in->sin_addr.s_addr) == address) {
      found = entry->ifa_name;
      break;
    }
  }
  ::freeifaddrs(list);
  return found;
}

// With PATH unset, the result starts with ":", and findDnsmasq skips the resulting empty folder.
std::string dnsmasqSearchPath() {
  const char* path = std::getenv("PATH");
  return std::string(path != nullptr ? path : "") + ":/usr/sbin:/sbin:/usr/local/sbin";
}

std::string findDnsmasq(const std::string& searchPath) {
  std::stringstream folders(searchPath);
  std::string folder;
  // Empty parts are skipped rather than taken as the current folder.
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    std::string candidate = folder + "/dnsmasq";
    if (isExecutable(candidate)) return candidate;
  }
  return {};
}

// The checks run in a fixed order: arguments, INI, interface, dnsmasq, user, range. The first
// failure returns a plan holding only its error line.
LaunchPlan planLaunch(const std::string& argv0, const std::vector<std::string>& args,
                      const std::string& programPath, const std::string& searchPath) {
  LaunchPlan plan;
  // At most one argument is accepted, and only "-v".
  if (args.size() > 1 || (args.size() == 1 && args[0] != "-v")) {
    plan.error = "usage: ovl_dhcp.exe [-v] (settings in ovl_dhcp.ini beside the program)";
    return plan;
  }
  std::string iniPath = besideProgram(programPath, kIniExtension);
  std::string content;
  if (!common::readWholeFile(iniPath, content)) {
    plan.error = "cannot read " + iniPath;
    return plan;
  }
  std::string error;
  auto settings = parseIni(content, error);
  if (!settings) {
    plan.error = iniPath + ": " + error;
    return plan;
  }
  auto interfaceName = interfaceHolding(settings->listenAddress);
  if (!interfaceName) {
    plan.error = "no interface holds the listen address " + formatIpv4(settings->listenAddress);
    return plan;
  }
  plan.program = findDnsmasq(searchPath);
  if (plan.program.empty()) {
    plan.error = "dnsmasq is not installed (Debian package dnsmasq-base)";
    return plan;
  }
  std::string userName = serviceUser(*settings, error);
  if (userName.empty()) {
    plan.error = error;
    return plan;
  }
  if (usableRanges(*settings).empty()) {
    plan.error = "DHCPRange leaves no address to hand out besides the network, broadcast and server addresses";
    return plan;
  }
  // The group is empty when the user's group cannot be looked up.
  LaunchPlace place{*interfaceName, besideProgram(programPath, kLeaseExtension), userName, primaryGroup(userName)};
  plan.argv = dnsmasqArguments(*settings, place);
  // dnsmasq then sees this program's own name as argv[0].
  plan.argv.insert(plan.argv.begin(), argv0);
  return plan;
}

// With an error, only the message is printed and 2 is returned.
int runLaunch(const LaunchPlan& plan) {
  if (!plan.error.empty()) {
    std::cerr << "ovl_dhcp: " << plan.error << std::endl;
    return 2;
  }
  std::vector<char*> argv;
  // The pointers stay valid for the call because `plan` outlives execv.
  for (const auto& arg : plan.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // argv[0] stays this program's name, so ending it by name ends the service.
  ::execv(plan.program.c_str(), argv.data());
  // execv returns only on failure, with errno telling why.
  std::cerr << "ovl_dhcp: cannot run " << plan.program << ": " << std::strerror(errno) << std::endl;
  return 2;
}

}  // namespace dhcp
