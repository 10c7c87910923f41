// Test HTTP client on Boost.Beast.
#include "tests/support/http_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>

namespace testsupport {
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

// Each connection has its own io_context, so runTimed runs only this connection's operations.
struct HttpConnection::Stream {
  boost::asio::io_context io;
  beast::tcp_stream stream{io};
  beast::flat_buffer buffer;
  std::chrono::milliseconds timeout;

  // Runs one operation started on `stream` to its end, which the stream's timer brings at the
  // latest `timeout` from now (as beast::error::timeout). Blocking socket calls would not do:
  // Asio waits again, without limit, once a socket's own receive or send timeout has passed.
  template <typename Start>
  beast::error_code runTimed(Start start) {
    beast::error_code outcome;
    // The timer is armed before the operation starts; when it fires, the pending operation ends
    // with beast::error::timeout.
    stream.expires_after(timeout);
    // The handler keeps only the error; byte counts are not needed by the callers.
    start([&outcome](beast::error_code error, auto&&...) { outcome = error; });
    // run() leaves the io_context stopped when it returns; without restart() every operation after
    // the first would not run.
    io.restart();
    io.run();
    return outcome;
  }
};

// Errors from open and bind are ignored; a socket that failed to open fails the connect, and the
// stream is then closed, so each request gets status 0.
HttpConnection::HttpConnection(int port, int timeoutMs, const std::string& sourceAddress)
    : m_stream(std::make_unique<Stream>()), m_port(port) {
  m_stream->timeout = std::chrono::milliseconds(timeoutMs);
  // A connection that failed shows as requests without an answer.
  beast::error_code ignored;
  tcp::socket& socket = m_stream->stream.socket();
  socket.open(tcp::v4(), ignored);
  // Port 0 lets the kernel pick the source port on the given address.
  if (!sourceAddress.empty()) socket.bind(tcp::endpoint(boost::asio::ip::make_address(sourceAddress), 0), ignored);
  // A server whose backlog is full lets a connect wait through the kernel's SYN retries.
  const tcp::endpoint server(boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
  // A nonzero error_code converts to true, so any connect failure, the timeout included, closes
  // the stream and later writes fail at once.
  if (m_stream->runTimed([&](auto done) { m_stream->stream.async_connect(server, done); }))
    m_stream->stream.close();
}

HttpConnection::~HttpConnection() {
  beast::error_code ignored;  // nothing to do about a failed shutdown in a test
  m_stream->stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
}

HttpResult HttpConnection::request(const HttpRequest& request) {
  HttpResult result;
  try {
    http::request<http::string_body> message{http::string_to_verb(request.method), request.target, request.version};
    // Host is set before the caller's headers, and set() replaces, so a Host in request.headers
    // wins.
    message.set(http::field::host, "127.0.0.1:" + std::to_string(m_port));
    for (const auto& [name, value] : request.headers) message.set(name, value);
    if (request.close) message.set(http::field::connection, "close");
    message.body() = request.body;
    // Sets the length header to match the body, so the server knows where the request ends.
    message.prepare_payload();
    if (m_stream->runTimed([&](auto done) { http::async_write(m_stream->stream, message, done); })) return result;
    http::response_parser<http::string_body> parser;
    // 256u << 20 is 268435456 bytes; it raises Beast's default body limit so that large replies
    // are read whole.
    parser.body_limit(256u << 20);
    // The timer starts again with each piece of the reply: a long reply that keeps coming is waited for.
    while (!parser.is_done()) {
      // Any error, a pause longer than the timeout included, ends the request with status 0 even
      // if part of the reply was read.
      if (m_stream->runTimed(
              [&](auto done) { http::async_read_some(m_stream->stream, m_stream->buffer, parser, done); }))
        return result;
    }
    auto& response = parser.get();
    result.status = static_cast<int>(response.result_int());
    // Names are lower-cased and repeats joined by "\n": two Set-Cookie fields "a=1; Path=/" and
    // "b=2" give "a=1; Path=/\nb=2".
    for (const auto& field : response) {
      std::string name(field.name_string());
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      auto& slot = result.headers[name];
      slot = slot.empty() ? std::string(field.value()) : slot + "\n" + std::string(field.value());
    }
    result.keepAlive = response.keep_alive();
    result.body = std::move(response.body());
  } catch (const std::exception&) {
    // Resetting drops any status or headers already filled, so a thrown request reads as no
    // answer.
    result = HttpResult{};  // no answer
  }
  return result;
}

// A blocking one-byte read without the timer: it waits until the server sends or closes. A byte
// that arrives is used up and counts as not closed.
bool HttpConnection::closedByPeer() {
  char byte;
  beast::error_code error;
  m_stream->stream.read_some(boost::asio::buffer(&byte, 1), error);
  return error == boost::asio::error::eof || error == boost::asio::error::connection_reset;
}

// A fresh connection each time, HTTP/1.1 without "Connection: close"; it is shut down when it
// leaves scope.
HttpResult httpRequest(int port, const std::string& method, const std::string& target,
                       const std::map<std::string, std::string>& headers, const std::string& body, int timeoutMs) {
  HttpConnection connection(port, timeoutMs);
  return connection.request({method, target, headers, body, false, 11});
}

HttpResult Browser::send(const std::string& method, const std::string& target, const std::string& body,
                         const std::string& contentType) {
  std::map<std::string, std::string> headers;
  std::string cookieHeader;
  // The map is sorted by name, so cookies go out in name order, joined by "; ".
  for (const auto& [name, value] : m_cookies) {
    if (!cookieHeader.empty()) cookieHeader += "; ";
    cookieHeader += name + "=" + value;
  }
  if (!cookieHeader.empty()) headers["Cookie"] = cookieHeader;
  if (!contentType.empty()) headers["Content-Type"] = contentType;
  // Every Browser request opens a new connection from the same source address.
  HttpConnection connection(m_port, m_timeoutMs, m_sourceAddress);
  HttpResult result = connection.request({method, target, headers, body, false, 11});
  auto it = result.headers.find("set-cookie");
  if (it != result.headers.end()) {
    std::size_t pos = 0;
    const std::string& all = it->second;
    // Walks the "\n"-joined Set-Cookie values: the name is what precedes the first '=', the value
    // runs to the first ';'. "jtws=ab12; Path=/" stores jtws as "ab12"; attributes such as expiry
    // are ignored.
    while (pos <= all.size()) {
      std::size_t eol = all.find('\n', pos);
      std::string line = all.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
      std::size_t eq = line.find('=');
      std::size_t semi = line.find(';');
      if (eq != std::string::npos) m_cookies[line.substr(0, eq)] = line.substr(eq + 1, semi == std::string::npos ? std::string::npos : semi - eq - 1);
      if (eol == std::string::npos) break;
      pos = eol + 1;
    }
  }
  return result;
}

HttpResult Browser::get(const std::string& target) { return send("GET", target, std::string(), std::string()); }

HttpResult Browser::postForm(const std::string& target, const std::string& formBody) {
  return send("POST", target, formBody, "application/x-www-form-urlencoded");
}

// An absent cookie and one set to an empty value both give "".
std::string Browser::cookie(const std::string& name) const {
  auto it = m_cookies.find(name);
  return it == m_cookies.end() ? std::string() : it->second;
}

}  // namespace testsupport
