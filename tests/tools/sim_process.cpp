// The Beast client of the tool tests.
#include "sim_process.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <sys/socket.h>
#include <sys/time.h>

namespace simtest {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Ten seconds, turned into the whole-second receive timeout that the constructor puts on each
// socket.
constexpr int kTimeoutMs = 10000;

}  // namespace

// Holds its own io_context per connection, so tests running many connections share no I/O state.
// The buffer lives as long as the socket, so bytes read past one response stay for the next.
struct Connection::Impl {
  asio::io_context io;
  tcp::socket socket{io};
  beast::flat_buffer buffer;
};

Connection::Connection(unsigned short port) : m_impl(new Impl) {
  beast::error_code ec;
  m_impl->socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
  // Split as {10000 / 1000, 0}: 10 seconds and 0 microseconds. The connect error is left in ec, so
  // an unreachable port shows up later as a failed request.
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
  // A failed write or read returns ok false and status 0. The drop-fault test relies on this
  // status 0 to mean that no answer came.
  if (ec) return result;
  http::response<http::string_body> res;
  http::read(m_impl->socket, m_impl->buffer, res, ec);
  if (ec) return result;
  result.ok = true;
  result.status = static_cast<int>(res.result_int());
  result.body = res.body();
  // Beast derives this from the reply's version and Connection header, so an HTTP/1.0 reply
  // without keep-alive reads false.
  result.keepAlive = res.keep_alive();
  return result;
}

// Blocks until one byte, the end of the stream or an error arrives. Only eof and connection_reset
// count as closed; a byte that arrives is consumed and gives false.
bool Connection::closedByPeer() {
  char byte;
  beast::error_code ec;
  m_impl->socket.read_some(asio::buffer(&byte, 1), ec);
  return ec == asio::error::eof || ec == asio::error::connection_reset;
}

// The connection is destroyed on return, after close was asked for in the request.
HttpResult httpGet(unsigned short port, const std::string& target) {
  Connection c(port);
  return c.request("GET", target, {}, true);
}

HttpResult httpPost(unsigned short port, const std::string& target, const std::string& body) {
  Connection c(port);
  return c.request("POST", target, body, true);
}

}  // namespace simtest
