// Raw peers of a window-message endpoint for tests: a connection that never says anything, as
// a stuck or hostile sender holds one.
#pragma once

#include "platform/unique_fd.h"
#include "platform/winmsg.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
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

}  // namespace testsupport
