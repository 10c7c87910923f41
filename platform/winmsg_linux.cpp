// Window messages on Linux: abstract-namespace stream sockets, one frame per message and a
// one-byte acknowledgement once the receiver's handler has returned. Both ends check the peer's
// user (SO_PEERCRED); the receiver reads every connection without waiting on it.
#include "platform/winmsg.h"

#include "platform/unique_fd.h"

#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::winmsg {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kHeaderSize = 20;  // wParam (8), dwData (8), length (4), little-endian
constexpr int kMaxAcceptsPerCall = 64;   // a flood of connections cannot keep one call busy

sockaddr_un addressOf(Handle handle, socklen_t& len) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string name = endpointName(handle);
  addr.sun_path[0] = '\0';  // abstract namespace: no file, gone with the process
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return addr;
}

// Abstract sockets have no file permissions, so the peer's user is checked on every connection:
// only this process's user and root may talk to it.
bool trustedPeer(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::geteuid() || cred.uid == 0;
}

int remainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

bool waitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int rc = ::poll(&p, 1, remainingMs(deadline));
    if (rc > 0) return true;
    if (rc == 0) return false;
    if (errno != EINTR) return false;
  }
}

enum class Io { Done, Closed, TimedOut };

Io writeAll(int fd, const char* data, std::size_t size, Clock::time_point deadline) {
  while (size > 0) {
    if (!waitFor(fd, POLLOUT, deadline)) return Io::TimedOut;
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return Io::Closed;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return Io::Done;
}

Io readByte(int fd, Clock::time_point deadline) {
  for (;;) {
    if (!waitFor(fd, POLLIN, deadline)) return Io::TimedOut;
    char byte = 0;
    ssize_t n = ::recv(fd, &byte, 1, 0);
    if (n == 1) return Io::Done;
    if (n == 0) return Io::Closed;
    if (errno != EINTR && errno != EAGAIN) return Io::Closed;
  }
}

void putLe(char* out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t getLe(const char* in, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
  return value;
}

// A connected socket to the window, or -1 when no window of this user or root has the handle.
int connectTo(Handle handle) {
  if (handle == 0) return -1;
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) return -1;
  socklen_t len = 0;
  sockaddr_un addr = addressOf(handle, len);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), len) != 0 && errno != EINPROGRESS) return -1;
  // Someone else listening under the name gets nothing, not even the message's size.
  if (!trustedPeer(fd.get())) return -1;
  return fd.release();
}

int listenOn(Handle handle) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) return -1;
  socklen_t len = 0;
  sockaddr_un addr = addressOf(handle, len);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), len) != 0) return -1;
  if (::listen(fd.get(), 64) != 0) return -1;
  return fd.release();
}

}  // namespace

// One sender's connection, filled as its bytes arrive.
struct Window::Connection {
  UniqueFd fd;
  Clock::time_point deadline;
  char header[kHeaderSize] = {};
  std::size_t headerGot = 0;
  CopyData message;
  std::size_t dataGot = 0;
  bool complete = false;
  bool failed = false;

  // Reads what has arrived without waiting; `failed` once the sender closed, broke or overreached.
  void readAvailable(std::uint32_t maxMessage) {
    while (!complete && !failed) {
      char* into = nullptr;
      std::size_t want = 0;  // never 0 here: a message with all its bytes is complete
      if (headerGot < kHeaderSize) {
        into = header + headerGot;
        want = kHeaderSize - headerGot;
      } else {
        into = message.data.data() + dataGot;
        want = message.data.size() - dataGot;
      }
      const ssize_t n = ::recv(fd.get(), into, want, 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN) failed = true;
        return;
      }
      if (n == 0) {  // closed early: an isWindow probe or a sender that gave up
        failed = true;
        return;
      }
      if (headerGot < kHeaderSize) {
        headerGot += static_cast<std::size_t>(n);
        if (headerGot < kHeaderSize) continue;
        const auto size = static_cast<std::uint32_t>(getLe(header + 16, 4));
        if (size > maxMessage) {
          failed = true;
          return;
        }
        message.wParam = getLe(header, 8);
        message.dwData = getLe(header + 8, 8);
        message.data.resize(size);
      } else {
        dataGot += static_cast<std::size_t>(n);
      }
      complete = headerGot == kHeaderSize && dataGot == message.data.size();
    }
  }
};

std::string endpointName(Handle handle) {
  // Windows live on a desktop; OVL_DESKTOP names one so that parallel test runs stay apart.
  const char* desktop = std::getenv("OVL_DESKTOP");
  return "ovl-winmsg/" + std::string(desktop ? desktop : "0") + "/" + std::to_string(handle);
}

Handle handleForName(std::string_view className, std::string_view caption) {
  // FNV-1a over "class \x01 caption"; kept below 2^53 so that it reads back exactly anywhere.
  std::uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](std::string_view text) {
    for (unsigned char c : text) {
      hash ^= c;
      hash *= 1099511628211ull;
    }
  };
  mix(className);
  mix("\x01");
  mix(caption);
  hash &= (1ull << 53) - 1;
  return hash == 0 ? 1 : hash;
}

Handle findWindow(std::string_view className, std::string_view caption) {
  Handle handle = handleForName(className, caption);
  return isWindow(handle) ? handle : 0;
}

bool isWindow(Handle handle) {
  // The connection closes at once: the receiver sees an empty connection and drops it.
  return UniqueFd(connectTo(handle)).valid();
}

namespace {

// Writes one frame and, when `awaitAnswer`, waits for the receiver's acknowledgement.
SendResult deliver(Handle target, std::uint64_t wParam, std::uint64_t dwData, std::string_view data, int timeoutMs,
                   bool awaitAnswer) {
  if (data.size() > Window::kDefaultMaxMessage) return SendResult::Broken;
  UniqueFd fd(connectTo(target));
  if (fd.get() < 0) return SendResult::NoWindow;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  char header[kHeaderSize];
  putLe(header, wParam, 8);
  putLe(header + 8, dwData, 8);
  putLe(header + 16, data.size(), 4);
  Io io = writeAll(fd.get(), header, kHeaderSize, deadline);
  if (io == Io::Done) io = writeAll(fd.get(), data.data(), data.size(), deadline);
  if (io == Io::Done && awaitAnswer) io = readByte(fd.get(), deadline);
  if (io == Io::Done) return SendResult::Delivered;
  return io == Io::TimedOut ? SendResult::NotAnswered : SendResult::Broken;
}

}  // namespace

SendResult trySendCopyData(Handle target, std::uint64_t wParam, std::uint64_t dwData, std::string_view data,
                           int timeoutMs) {
  return deliver(target, wParam, dwData, data, timeoutMs, true);
}

SendResult postCopyData(Handle target, std::uint64_t wParam, std::uint64_t dwData, std::string_view data,
                        int timeoutMs) {
  // The frame stays in the window's queue after this end closes; its handler runs in turn.
  return deliver(target, wParam, dwData, data, timeoutMs, false);
}

bool sendCopyData(Handle target, std::uint64_t wParam, std::uint64_t dwData, std::string_view data, int timeoutMs) {
  return trySendCopyData(target, wParam, dwData, data, timeoutMs) == SendResult::Delivered;
}

Window::Window(Handle handle, UniqueFd listen) : m_handle(handle), m_listen(std::move(listen)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::create() {
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != sizeof random) continue;
    Handle handle = random & ((1ull << 53) - 1);
    if (handle == 0) continue;
    UniqueFd listen(listenOn(handle));
    if (listen.valid()) return std::unique_ptr<Window>(new Window(handle, std::move(listen)));
  }
  return nullptr;
}

std::unique_ptr<Window> Window::createWithHandle(Handle handle) {
  if (handle == 0) return nullptr;
  UniqueFd listen(listenOn(handle));
  if (!listen.valid()) return nullptr;
  return std::unique_ptr<Window>(new Window(handle, std::move(listen)));
}

std::unique_ptr<Window> Window::createNamed(std::string_view className, std::string_view caption) {
  return createWithHandle(handleForName(className, caption));
}

void Window::acceptWaiting() {
  for (int i = 0; i < kMaxAcceptsPerCall; ++i) {
    UniqueFd fd(::accept4(m_listen.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd.valid()) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN: none waits; anything else (EMFILE) is tried again on the next call
    }
    if (!trustedPeer(fd.get())) continue;  // closed unread
    if (m_connections.size() >= kMaxConnections) m_connections.erase(m_connections.begin());
    auto connection = std::make_unique<Connection>();
    connection->fd = std::move(fd);
    connection->deadline = Clock::now() + kDeliveryTime;
    m_connections.push_back(std::move(connection));
  }
}

void Window::dropExpired() {
  const auto now = Clock::now();
  std::erase_if(m_connections, [now](const auto& c) { return c->failed || (!c->complete && c->deadline <= now); });
}

int Window::serviceReady(const Handler& handler, int limit) {
  if (m_serving) return 0;
  m_serving = true;
  struct Leave {
    Window* window;
    ~Leave() {
      window->dropExpired();
      window->m_serving = false;
    }
  } leave{this};
  acceptWaiting();
  int handled = 0;
  for (std::size_t i = 0; i < m_connections.size() && (limit < 0 || handled < limit); ++i) {
    Connection& connection = *m_connections[i];
    connection.readAvailable(m_maxMessage);
    if (!connection.complete) continue;
    connection.failed = true;  // done with either way: closed once this call ends
    handler(connection.message);
    ++handled;
    char ack = 1;
    // Without waiting: the sender waits for this byte, so its buffer has room; a sender that
    // gave up meanwhile is no matter.
    (void)::send(connection.fd.get(), &ack, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  return handled;
}

std::vector<int> Window::watchedFds() const {
  std::vector<int> fds{m_listen.get()};
  for (const auto& connection : m_connections) fds.push_back(connection->fd.get());
  return fds;
}

int Window::msUntilNextDrop() const {
  // Every connection gets the same delivery time when it is accepted, so the oldest runs out first.
  if (m_connections.empty()) return -1;
  return remainingMs(m_connections.front()->deadline);
}

bool Window::receiveOne(const Handler& handler, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (serviceReady(handler, 1) > 0) return true;
    int wait = timeoutMs < 0 ? -1 : remainingMs(deadline);
    if (timeoutMs >= 0 && wait == 0) return false;
    const int drop = msUntilNextDrop();
    if (drop >= 0 && (wait < 0 || drop < wait)) wait = drop + 1;
    std::vector<pollfd> polls;
    for (int fd : watchedFds()) polls.push_back(pollfd{fd, POLLIN, 0});
    if (::poll(polls.data(), polls.size(), wait) < 0 && errno != EINTR) return false;
  }
}

}  // namespace platform::winmsg
