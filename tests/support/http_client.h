// A small HTTP/1.1 client for tests, with a cookie jar like a browser's.
#pragma once

#include <map>
#include <string>

namespace testsupport {

struct HttpResult {
  int status = 0;  // 0: no answer
  std::map<std::string, std::string> headers;  // names lower-cased; repeated headers joined by "\n"
  std::string body;
};

// One request on a fresh connection to 127.0.0.1:port.
HttpResult httpRequest(int port, const std::string& method, const std::string& target,
                       const std::map<std::string, std::string>& headers = {}, const std::string& body = std::string(),
                       int timeoutMs = 30000);

// Keeps cookies between requests the way a browser does for one site.
class Browser {
 public:
  explicit Browser(int port) : m_port(port) {}
  HttpResult get(const std::string& target);
  HttpResult postForm(const std::string& target, const std::string& formBody);
  std::string cookie(const std::string& name) const;
  void setCookie(const std::string& name, const std::string& value) { m_cookies[name] = value; }

 private:
  HttpResult send(const std::string& method, const std::string& target, const std::string& body,
                  const std::string& contentType);
  int m_port;
  std::map<std::string, std::string> m_cookies;
};

}  // namespace testsupport
