// Blocking Beast server: accept, then a detached thread per connection reads requests until the
// peer closes, asks for Connection: close, or stays idle past the read time-out.
#include "tools/sitesim/server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <thread>

namespace sitesim {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t kBodyLimit = 16 * 1024 * 1024;
constexpr int kIdleSeconds = 60;

void setReadTimeout(tcp::socket& socket) {
  timeval tv{};
  tv.tv_sec = kIdleSeconds;
  // Without it a silent client only costs a thread; failure to set it is harmless.
  ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

void serveConnection(tcp::socket socket, Simulator& simulator) {
  setReadTimeout(socket);
  beast::flat_buffer buffer;
  beast::error_code ec;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(kBodyLimit);
    http::read(socket, buffer, parser, ec);
    if (ec == http::error::end_of_stream) break;
    if (ec) {
      // A request that does not parse as HTTP gets 400; a transport error just ends the connection.
      if (ec.category() == http::make_error_code(http::error::bad_target).category()) {
        http::response<http::string_body> bad{http::status::bad_request, 11};
        bad.set(http::field::connection, "close");
        bad.body() = "bad request";
        bad.prepare_payload();
        http::write(socket, bad, ec);  // the connection closes either way
      }
      break;
    }
    const auto& req = parser.get();
    HttpRequest in;
    in.method = std::string(req.method_string());
    in.target = std::string(req.target());
    in.body = req.body();
    in.userAgent = std::string(req[http::field::user_agent]);
    HttpReply out = simulator.handle(in);
    if (out.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(out.delayMs));
    if (out.drop) break;

    http::response<http::string_body> res{static_cast<http::status>(out.status), req.version()};
    res.set(http::field::server, "sitesim");
    res.set(http::field::content_type, out.contentType);
    res.keep_alive(req.keep_alive());
    res.body() = std::move(out.body);
    res.prepare_payload();
    http::write(socket, res, ec);
    if (ec || !res.keep_alive()) break;
  }
  socket.shutdown(tcp::socket::shutdown_both, ec);  // the peer may be gone already
  socket.close(ec);
}

}  // namespace

void runServer(Simulator& simulator, const std::string& address, unsigned short port,
               const std::function<void(const std::string&, unsigned short)>& ready) {
  asio::io_context io;
  tcp::endpoint endpoint(asio::ip::make_address(address), port);
  tcp::acceptor acceptor(io);
  acceptor.open(endpoint.protocol());
  acceptor.set_option(asio::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen(asio::socket_base::max_listen_connections);
  ready(acceptor.local_endpoint().address().to_string(), acceptor.local_endpoint().port());
  for (;;) {
    tcp::socket socket(io);
    beast::error_code ec;
    acceptor.accept(socket, ec);
    if (ec) {
      // A connection that failed before we took it, or no descriptor left: keep listening.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    std::thread(serveConnection, std::move(socket), std::ref(simulator)).detach();
  }
}

}  // namespace sitesim
