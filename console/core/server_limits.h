// The limits the console writes into srv.conf ahead of the operator's own directives: descriptors
// and connections for a full room and more, and a bound on how long a client may pause while its
// request arrives.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace console {

using ServerConfigEntries = std::vector<std::pair<std::string, std::string>>;

// Descriptors lighttpd asks for (server.max-fds). lighttpd raises its own soft limit that far, as
// root or not, but silently keeps the limit it was started with when asked past the hard limit.
inline constexpr std::uint64_t kServerWantedFds = 16384;
// Seconds a client may pause while its request (head or body) arrives; lighttpd's default is 60.
inline constexpr int kServerReadIdleSeconds = 20;

// The entries server.max-fds (kServerWantedFds within `fdHardLimit`), server.max-connections and
// server.max-read-idle. lighttpd refuses a directive set twice, so a directive that the operator's
// entries set is left out and the operator's value holds; server.max-connections is left out
// also when the operator sets server.max-fds, so that lighttpd derives it from their value.
ServerConfigEntries serverLimitEntries(const ServerConfigEntries& operatorEntries, std::uint64_t fdHardLimit);

// serverLimitEntries under this process's hard limit (which lighttpd inherits), followed by the
// operator's entries: what srv.conf is built from.
ServerConfigEntries withServerLimits(const ServerConfigEntries& operatorEntries);

// This process's hard limit on open descriptors; UINT64_MAX when there is none.
std::uint64_t descriptorHardLimit();

}  // namespace console
