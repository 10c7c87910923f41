// A small HTTP/1.1 client for tests: single requests, a connection that carries several, and a
// cookie jar like a browser's.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace testsupport {

struct HttpResult {
  int status = 0;  // 0: no answer
  std::map<std::string, std::string> headers;  // names lower-cased; repeated headers joined by "\n"
  std::string body;
  bool keepAlive = false;  // the reply left the connection open
};

struct HttpRequest {
  std::string method = "GET";
  std::string target;
  std::map<std::string, std::string> headers;
  std::string body;
  bool close = false;  // asks the server to close the connection after its reply
  int version = 11;    // 11: HTTP/1.1, 10: HTTP/1.0
};

// How long a test request waits by default: a bound that proves "does not hang", generous enough
// for a large reply on a machine busy with other tests.
inline constexpr int kHttpTimeoutMs = 120000;

// One connection to 127.0.0.1:port; requests are sent on it until either side closes it. A
// connection not made within `timeoutMs`, a request whose sending takes longer, or one whose
// reply pauses for longer, gets no answer. The connection comes from `sourceAddress` when one is given (any 127.x.y.z:
// loopback answers for all of 127/8), so that tests can play several client machines.
class HttpConnection {
 public:
  explicit HttpConnection(int port, int timeoutMs = kHttpTimeoutMs, const std::string& sourceAddress = std::string());
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  HttpResult request(const HttpRequest& request);
  // True when the server has closed its side (a read finds the end of the stream).
  bool closedByPeer();

 private:
  struct Stream;
  std::unique_ptr<Stream> m_stream;
  int m_port;
};

// One request on a fresh connection to 127.0.0.1:port.
HttpResult httpRequest(int port, const std::string& method, const std::string& target,
                       const std::map<std::string, std::string>& headers = {}, const std::string& body = std::string(),
                       int timeoutMs = kHttpTimeoutMs);

// Keeps cookies between requests the way a browser does for one site.
class Browser {
 public:
  // `sourceAddress`: the client machine's address, as for HttpConnection; `timeoutMs` as there.
  explicit Browser(int port, std::string sourceAddress = std::string(), int timeoutMs = kHttpTimeoutMs)
      : m_port(port), m_sourceAddress(std::move(sourceAddress)), m_timeoutMs(timeoutMs) {}
  HttpResult get(const std::string& target);
  HttpResult postForm(const std::string& target, const std::string& formBody);
  std::string cookie(const std::string& name) const;
  void setCookie(const std::string& name, const std::string& value) { m_cookies[name] = value; }

 private:
  HttpResult send(const std::string& method, const std::string& target, const std::string& body,
                  const std::string& contentType);
  int m_port;
  std::string m_sourceAddress;
  int m_timeoutMs;
  std::map<std::string, std::string> m_cookies;
};

}  // namespace testsupport
