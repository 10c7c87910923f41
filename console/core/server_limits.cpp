// lighttpd's descriptor, connection and read-idle limits for srv.conf.
#include "console/core/server_limits.h"

#include <sys/resource.h>

#include <algorithm>
#include <limits>

namespace console {
namespace {

bool operatorSets(const ServerConfigEntries& operatorEntries, const std::string& directive) {
  return std::any_of(operatorEntries.begin(), operatorEntries.end(),
                     [&](const auto& entry) { return entry.first == directive; });
}

}  // namespace

ServerConfigEntries serverLimitEntries(const ServerConfigEntries& operatorEntries, std::uint64_t fdHardLimit) {
  const std::uint64_t maxFds = std::min(kServerWantedFds, fdHardLimit);
  ServerConfigEntries entries;
  if (!operatorSets(operatorEntries, "server.max-fds")) {
    entries.emplace_back("server.max-fds", std::to_string(maxFds));
    // A connection running a CGI request holds three descriptors: its socket and the program's
    // pipes. lighttpd stops accepting once either limit is reached.
    if (!operatorSets(operatorEntries, "server.max-connections"))
      entries.emplace_back("server.max-connections", std::to_string(maxFds / 3));
  }
  if (!operatorSets(operatorEntries, "server.max-read-idle"))
    entries.emplace_back("server.max-read-idle", std::to_string(kServerReadIdleSeconds));
  return entries;
}

ServerConfigEntries withServerLimits(const ServerConfigEntries& operatorEntries) {
  ServerConfigEntries entries = serverLimitEntries(operatorEntries, descriptorHardLimit());
  entries.insert(entries.end(), operatorEntries.begin(), operatorEntries.end());
  return entries;
}

std::uint64_t descriptorHardLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_max == RLIM_INFINITY)
    return std::numeric_limits<std::uint64_t>::max();
  return limit.rlim_max;
}

}  // namespace console
