// Test peer: a one-thread HTTP server on 127.0.0.1 that answers each connection with the next
// canned reply (raw bytes, so chunked and odd replies are easy) and records what it was sent.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace common::testing {

class TestHttpServer {
 public:
  // An empty reply text makes the server read the request and then keep silent until it stops.
  explicit TestHttpServer(std::vector<std::string> replies) : m_replies(std::move(replies)) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_listen, 16);
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { serve(); });
  }
  ~TestHttpServer() {
    m_stop = true;
    m_thread.join();
    ::close(m_listen);
  }
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const { return m_port; }
  std::string hostPort() const { return "127.0.0.1:" + std::to_string(m_port); }

  // The raw requests received so far (head and body).
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
  }

  // A port on 127.0.0.1 where nothing listens (taken, then let go).
  static int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
  }

 private:
  bool readable(int fd) const {
    while (!m_stop) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) return true;
    }
    return false;
  }

  // Reads one request: the head, then as many body bytes as Content-Length says.
  std::string readRequest(int fd) const {
    std::string request;
    char buffer[4096];
    std::size_t wanted = std::string::npos;
    while (readable(fd)) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
      const auto headEnd = request.find("\r\n\r\n");
      if (headEnd == std::string::npos) continue;
      if (wanted == std::string::npos) {
        wanted = headEnd + 4;
        const auto field = request.find("Content-Length: ");
        if (field != std::string::npos && field < headEnd) wanted += std::stoul(request.substr(field + 16));
      }
      if (request.size() >= wanted) break;
    }
    return request;
  }

  void serve() {
    for (const std::string& reply : m_replies) {
      if (!readable(m_listen)) return;
      const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      std::string request = readRequest(fd);
      {
        std::lock_guard<std::mutex> hold(m_lock);
        m_requests.push_back(std::move(request));
      }
      if (reply.empty()) {
        while (!m_stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      } else {
        ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
      }
      ::close(fd);
    }
  }

  std::vector<std::string> m_replies;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;
  std::vector<std::string> m_requests;
  std::thread m_thread;
};

}  // namespace common::testing
