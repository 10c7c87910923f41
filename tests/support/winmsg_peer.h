// Raw peers of a window-message endpoint for tests: a connection that never says anything, as
// a stuck or hostile sender holds one, and a listener that takes connections and never answers.
#pragma once

#include "platform/unique_fd.h"
#include "platform/winmsg.h"
#include "tests/support/other_user.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>
#include <cstring>

namespace testsupport {

// A connected socket to the window's endpoint that has written nothing; invalid when the
// connection failed.
inline platform::UniqueFd silentConnection(platform::winmsg::Handle handle) {
  platform::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string name = platform::winmsg::endpointName(handle);
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), len) != 0) return platform::UniqueFd();
  return fd;
}

// True when the endpoint has closed this connection (end of file or an error on reading).
inline bool closedByPeer(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return false;
  char byte = 0;
  return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

// Takes every connection to `listenFd` for `duration` without answering any, then reports
// "bytes N" to `report`: how much of what senders wrote reached it.
inline void listenSilently(int listenFd, int report, std::chrono::milliseconds duration) {
  std::size_t bytes = 0;
  std::vector<platform::UniqueFd> peers;
  const auto until = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{listenFd, POLLIN, 0};
    ::poll(&p, 1, 20);
    platform::UniqueFd peer(::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK));
    if (peer.valid()) peers.push_back(std::move(peer));
    for (const auto& fd : peers) {
      char buffer[512];
      const ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) bytes += static_cast<std::size_t>(n);
    }
  }
  reportLine(report, "bytes " + std::to_string(bytes));
}

}  // namespace testsupport
