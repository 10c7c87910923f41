// HTTP GET and POST to the site exam server with Boost.Beast: a fresh connection per call, one
// overall deadline per call, and the debug lines that tell what each call came to.
#include "common/http.h"

#include "common/host_address.h"
#include "common/http_abort.h"
#include "common/http_url.h"
#include "common/log.h"
#include "common/profile.h"
#include "common/text.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace common {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr int kUnreachableStatus = 500;  // what the log shows when no connection could be made

std::atomic<long long> g_timeoutMs{90'000};

struct Reply {
  int status = 0;
  std::string body;
};

// Runs one asynchronous operation to its end; the stream's expiry bounds how long that takes, and
// the calling thread's HttpAbort may end it sooner.
template <typename Start>
beast::error_code runToEnd(asio::io_context& ioc, Start start) {
  beast::error_code result = asio::error::would_block;
  start([&result](beast::error_code ec, auto&&...) { result = ec; });
  ioc.restart();
  const HttpRunWatch watch(ioc);
  if (!watch.aborted()) ioc.run();
  if (watch.aborted()) return asio::error::operation_aborted;
  return result;
}

// Callers build urls from paths that may hold bytes a strict parser refuses (a blank, "|", a "%"
// that starts no escape); such bytes are sent percent-encoded, as a browser does. A "#" is one of
// them: the urls sent here never carry a fragment, and a "#" in a folder or file name must reach
// the server rather than cut the path short.
std::string escapeForParse(const std::string& url) {
  std::string out;
  out.reserve(url.size());
  for (std::size_t i = 0; i < url.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    const bool startsEscape = i + 2 < url.size() && hexDigitValue(url[i + 1]) >= 0 && hexDigitValue(url[i + 2]) >= 0;
    if (c == '%' && !startsEscape) {
      out += "%25";
      continue;
    }
    if (c > 0x20 && c < 0x7F && std::strchr("\"#<>\\^`{|}", c) == nullptr) {
      out += static_cast<char>(c);
      continue;
    }
    out += '%';
    appendHexByte(out, c, HexLetters::Upper);
  }
  return out;
}

// One request on a connection of its own. nullopt: the server could not be reached at all.
// Failures after the connection is made are thrown.
std::optional<Reply> exchange(http::verb verb, const std::string& url, const std::string* body,
                              std::size_t replyLimit) {
  const std::string escaped = escapeForParse(url);
  const HttpUrl parsed = parseHttpUrl(escaped);
  const std::string& host = parsed.host;
  const std::string& port = parsed.port;
  const std::string& target = parsed.target;

  asio::io_context ioc;
  const auto deadline = std::chrono::steady_clock::now() + httpTimeout();
  const std::optional<asio::ip::address> address = hostAddress(host);
  if (!address) {
    doLog(std::string(logPrefix()) + "Cannot resolve " + host + ": an IP address or a name in " + kHostsFile +
          " is needed");
    return std::nullopt;
  }
  const tcp::endpoint endpoint(*address, static_cast<unsigned short>(parseWholeNumber(port).value_or(0)));

  beast::error_code ec;
  beast::tcp_stream stream(ioc);
  stream.expires_at(deadline);
  ec = runToEnd(ioc, [&](auto handler) { stream.async_connect(endpoint, handler); });
  if (ec) return std::nullopt;

  http::request<http::string_body> request{verb, target, 11};
  request.set(http::field::host, parsed.hostAndPort);
  request.set(http::field::user_agent, kUserAgent);
  request.set(http::field::connection, "close");  // one request per connection
  if (body != nullptr) {
    request.set(http::field::content_type, "application/x-www-form-urlencoded");
    request.body() = *body;
  }
  request.prepare_payload();
  ec = runToEnd(ioc, [&](auto handler) { http::async_write(stream, request, handler); });
  if (ec) throw beast::system_error(ec);

  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(replyLimit);  // a longer body ends the read with an error: nothing of it is kept
  ec = runToEnd(ioc, [&](auto handler) { http::async_read(stream, buffer, parser, handler); });
  if (ec) throw beast::system_error(ec);

  stream.socket().shutdown(tcp::socket::shutdown_both, ec);  // the peer may have closed first: no matter
  Reply reply;
  reply.status = static_cast<int>(parser.get().result_int());
  reply.body = std::move(parser.get().body());
  return reply;
}

std::string serverBase(const std::string& server) { return "http://" + server + "/"; }

// Runs the console's afterGet hook when the GET ends, however it ends.
class AfterGet {
 public:
  AfterGet() = default;
  ~AfterGet() {
    try {
      if (profile().afterGet) profile().afterGet();
    } catch (...) {
      // the throttle's bookkeeping must not turn a finished GET into a failure
    }
  }
  AfterGet(const AfterGet&) = delete;
  AfterGet& operator=(const AfterGet&) = delete;
};

}  // namespace

void setHttpTimeout(std::chrono::milliseconds timeout) {
  g_timeoutMs = timeout.count();
}

std::chrono::milliseconds httpTimeout() {
  return std::chrono::milliseconds(g_timeoutMs.load());
}

bool doSrvGet(const std::string& server, const std::string& path, std::size_t replyLimit, std::string& reply) {
  std::string stream;
  if (!doSrvGet2(serverBase(server) + path, replyLimit, stream)) return false;
  reply = std::move(stream);
  return true;
}

bool doSrvGet2(const std::string& url, std::size_t replyLimit, std::string& stream) {
  const std::string lead = std::string(logPrefix()) + (profile().console ? "doSrvGet2" : "doSrvGet(2)");
  try {
    if (profile().beforeGet) profile().beforeGet();
    AfterGet after;
    const std::optional<Reply> reply = exchange(http::verb::get, url, nullptr, replyLimit);
    const int status = reply ? reply->status : kUnreachableStatus;
    if (status != 200) {
      doLog(lead + " ErrCode: " + std::to_string(status) + " for " + url);
      return false;
    }
    // Written from position 0 over what the stream held, which is not cut first.
    if (stream.size() < reply->body.size()) stream.resize(reply->body.size());
    stream.replace(0, reply->body.size(), reply->body);
    doLog(lead + " OK (" + std::to_string(reply->body.size()) + " bytes) " + url);
    return true;
  } catch (const std::exception& e) {
    doLog(lead + " Exception: " + e.what() + " for " + url);
    return false;
  }
}

bool doSrvPost(const std::string& server, const std::string& path, const std::string& data, std::size_t replyLimit,
               std::string& reply) {
  const std::string prefix(logPrefix());
  try {
    const std::string url = serverBase(server) + path;
    doLog(prefix + "doSrvPost " + url);
    doLog(prefix + "      Data: " + data);
    std::optional<Reply> answer = exchange(http::verb::post, url, &data, replyLimit);
    const int status = answer ? answer->status : kUnreachableStatus;
    if (status != 200) {
      doLog(prefix + "doSrvPost ErrCode: " + std::to_string(status) + " for " + path);
      return false;
    }
    const std::size_t size = answer->body.size();
    reply = std::move(answer->body);
    doLog(prefix + "doSrvPost OK (" + std::to_string(size) + " bytes) " + path);
    return true;
  } catch (const std::exception& e) {
    doLog(prefix + "doSrvPost Exception: " + e.what());
    return false;
  }
}

}  // namespace common
