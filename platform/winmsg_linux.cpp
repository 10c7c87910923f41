// Window messages on Linux: abstract-namespace stream sockets, one frame per message and a
// one-byte acknowledgement once the receiver's handler has returned.
#include "platform/winmsg.h"

#include "platform/unique_fd.h"

#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace platform::winmsg {
namespace {

constexpr std::size_t kHeaderSize = 20;  // wParam (8), dwData (8), length (4), little-endian
constexpr std::uint32_t kMaxData = 64u << 20;

sockaddr_un addressOf(Handle handle, socklen_t& len) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Windows live on a desktop; OVL_DESKTOP names one so that parallel test runs stay apart.
  const char* desktop = std::getenv("OVL_DESKTOP");
  const std::string name = "ovl-winmsg/" + std::string(desktop ? desktop : "0") + "/" + std::to_string(handle);
  addr.sun_path[0] = '\0';  // abstract namespace: no file, gone with the process
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return addr;
}

int remainingMs(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int rc = ::poll(&p, 1, remainingMs(deadline));
    if (rc > 0) return true;
    if (rc == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool writeAll(int fd, const char* data, std::size_t size, std::chrono::steady_clock::time_point deadline) {
  while (size > 0) {
    if (!waitFor(fd, POLLOUT, deadline)) return false;
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool readAll(int fd, char* data, std::size_t size, std::chrono::steady_clock::time_point deadline) {
  while (size > 0) {
    if (!waitFor(fd, POLLIN, deadline)) return false;
    ssize_t n = ::recv(fd, data, size, 0);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void putLe(char* out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t getLe(const char* in, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
  return value;
}

// A connected socket to the window, or -1 when it does not exist.
int connectTo(Handle handle) {
  if (handle == 0) return -1;
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) return -1;
  socklen_t len = 0;
  sockaddr_un addr = addressOf(handle, len);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), len) != 0 && errno != EINPROGRESS) return -1;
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

bool sendCopyData(Handle target, std::uint64_t wParam, std::uint64_t dwData, std::string_view data, int timeoutMs) {
  if (data.size() > kMaxData) return false;
  UniqueFd fd(connectTo(target));
  if (fd.get() < 0) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char header[kHeaderSize];
  putLe(header, wParam, 8);
  putLe(header + 8, dwData, 8);
  putLe(header + 16, data.size(), 4);
  if (!writeAll(fd.get(), header, kHeaderSize, deadline)) return false;
  if (!writeAll(fd.get(), data.data(), data.size(), deadline)) return false;
  char ack = 0;
  return readAll(fd.get(), &ack, 1, deadline);
}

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

bool Window::receiveOne(const std::function<void(const CopyData&)>& handler, int timeoutMs) {
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    int wait = -1;
    if (timeoutMs >= 0) {
      wait = remainingMs(start + std::chrono::milliseconds(timeoutMs));
    }
    pollfd p{m_listen.get(), POLLIN, 0};
    int rc = ::poll(&p, 1, wait);
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return false;
    UniqueFd conn(::accept4(m_listen.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (conn.get() < 0) continue;
    // A sender that stalls mid-frame is dropped rather than blocking this window.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char header[kHeaderSize];
    if (!readAll(conn.get(), header, kHeaderSize, deadline)) continue;  // isWindow probe or broken sender
    std::uint32_t size = static_cast<std::uint32_t>(getLe(header + 16, 4));
    if (size > kMaxData) continue;
    CopyData message;
    message.wParam = getLe(header, 8);
    message.dwData = getLe(header + 8, 8);
    message.data.resize(size);
    if (!readAll(conn.get(), message.data.data(), size, deadline)) continue;
    handler(message);
    char ack = 1;
    writeAll(conn.get(), &ack, 1, deadline);  // a sender that gave up meanwhile is no matter
    return true;
  }
}

}  // namespace platform::winmsg
