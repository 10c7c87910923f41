// Loopback UDP helpers for the discovery responder's tests and bench: free ports, a client
// socket from a chosen address and port, and a wait that keeps the Qt event loop turning (the
// responder shows the asker on the GUI thread before it replies).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <optional>

#include "tests/support/process.h"

namespace console::testing {

inline sockaddr_in loopback(quint16 port, const char* address = "127.0.0.1") {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port);
  ::inet_pton(AF_INET, address, &where.sin_addr);
  return where;
}

// True when a UDP socket can be bound to 0.0.0.0:port right now.
inline bool udpPortFree(quint16 port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_port = htons(port);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
  ::close(fd);
  return bound;
}

// A UDP port that nothing holds now, outside the range the kernel gives other tests' sockets.
inline quint16 freeUdpPort() { return static_cast<quint16>(testsupport::freeUdpPort()); }

// Waits (turning the event loop) until the responder holds the port.
inline bool waitUntilHeld(quint16 port, int timeoutMs = 3000) {
  QElapsedTimer timer;
  timer.start();
  while (udpPortFree(port)) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents();
    ::usleep(2000);
  }
  return true;
}

class UdpClient {
 public:
  // Bound to `address`:`port` (0: any free port).
  explicit UdpClient(quint16 port = 0, const char* address = "127.0.0.1")
      : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    const sockaddr_in local = loopback(port, address);
    bound = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    int big = 1 << 20;
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
  }
  ~UdpClient() { ::close(m_fd); }
  UdpClient(const UdpClient&) = delete;
  UdpClient& operator=(const UdpClient&) = delete;

  bool send(const QByteArray& payload, quint16 port) {
    const sockaddr_in to = loopback(port);
    return ::sendto(m_fd, payload.constData(), static_cast<size_t>(payload.size()), 0,
                    reinterpret_cast<const sockaddr*>(&to), sizeof to) == payload.size();
  }

  bool hasPending() const {
    pollfd watch{m_fd, POLLIN, 0};
    return ::poll(&watch, 1, 0) > 0;
  }

  // The next datagram within `timeoutMs`, turning the event loop meanwhile; none on time-out.
  std::optional<QByteArray> receive(int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() <= timeoutMs) {
      QCoreApplication::processEvents();
      pollfd watch{m_fd, POLLIN, 0};
      if (::poll(&watch, 1, 2) > 0) {
        char buffer[2048];
        const ssize_t length = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (length >= 0) return QByteArray(buffer, static_cast<qsizetype>(length));
      }
    }
    return std::nullopt;
  }

  int fd() const { return m_fd; }
  bool bound = false;

 private:
  int m_fd;
};

}  // namespace console::testing
