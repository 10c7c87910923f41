// Child-process control and the Beast client of the tool tests.
#include "sim_process.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace simtest {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr int kTimeoutMs = 10000;

// fork + exec with both output streams on one pipe; returns the pid and the pipe's read end.
int spawn(const std::string& program, const std::vector<std::string>& args, int& readFd) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  int pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    ::close(fds[1]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  readFd = fds[0];
  return pid;
}

// Reads what is available within the time left; false at end of stream or time-out.
bool readSome(int fd, std::string& out, std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
  char buf[4096];
  ssize_t n = ::read(fd, buf, sizeof buf);
  if (n <= 0) return false;
  out.append(buf, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

SimProcess::SimProcess(const std::vector<std::string>& args) {
  std::vector<std::string> all{"--port", "0"};
  all.insert(all.end(), args.begin(), args.end());
  int fd = -1;
  m_pid = spawn(SITESIM_PATH, all, fd);
  if (m_pid < 0) return;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  const std::string marker = "listening on 127.0.0.1:";
  while (m_output.find('\n') == std::string::npos && readSome(fd, m_output, deadline)) {
  }
  ::close(fd);  // later output goes nowhere; the simulator only writes its start line
  auto at = m_output.find(marker);
  if (at != std::string::npos) m_port = static_cast<unsigned short>(std::stoi(m_output.substr(at + marker.size())));
}

SimProcess::~SimProcess() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  int status = 0;
  ::waitpid(m_pid, &status, 0);
}

struct Connection::Impl {
  asio::io_context io;
  tcp::socket socket{io};
  beast::flat_buffer buffer;
};

Connection::Connection(unsigned short port) : m_impl(new Impl) {
  beast::error_code ec;
  m_impl->socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
  timeval tv{kTimeoutMs / 1000, 0};
  // A hung server fails the test instead of stalling it.
  ::setsockopt(m_impl->socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

Connection::~Connection() {
  beast::error_code ec;
  m_impl->socket.close(ec);  // nothing to do about a failed close in a test
  delete m_impl;
}

HttpResult Connection::request(const std::string& method, const std::string& target, const std::string& body,
                               bool close, int version) {
  HttpResult result;
  http::request<http::string_body> req{http::string_to_verb(method), target, version};
  req.set(http::field::host, "127.0.0.1");
  req.set(http::field::user_agent, "Ovela/4.0 (Multiplatform) Ruv/20200101 Quill/1.0");
  if (method == "POST") req.set(http::field::content_type, "application/x-www-form-urlencoded");
  if (close) req.set(http::field::connection, "close");
  req.body() = body;
  req.prepare_payload();
  beast::error_code ec;
  http::write(m_impl->socket, req, ec);
  if (ec) return result;
  http::response<http::string_body> res;
  http::read(m_impl->socket, m_impl->buffer, res, ec);
  if (ec) return result;
  result.ok = true;
  result.status = static_cast<int>(res.result_int());
  result.body = res.body();
  result.keepAlive = res.keep_alive();
  return result;
}

bool Connection::closedByPeer() {
  char byte;
  beast::error_code ec;
  m_impl->socket.read_some(asio::buffer(&byte, 1), ec);
  return ec == asio::error::eof || ec == asio::error::connection_reset;
}

HttpResult httpGet(unsigned short port, const std::string& target) {
  Connection c(port);
  return c.request("GET", target, {}, true);
}

HttpResult httpPost(unsigned short port, const std::string& target, const std::string& body) {
  Connection c(port);
  return c.request("POST", target, body, true);
}

}  // namespace simtest
