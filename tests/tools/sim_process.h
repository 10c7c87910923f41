// Test helper: a small HTTP client for the simulator tests.
#pragma once

#include <string>
#include <vector>

namespace simtest {

struct HttpResult {
  bool ok = false;  // a complete reply was read
  int status = 0;
  std::string body;
  bool keepAlive = false;  // the reply left the connection open
};

// One HTTP/1.1 connection to 127.0.0.1:port; requests are sent on it until it closes.
class Connection {
 public:
  explicit Connection(unsigned short port);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  HttpResult request(const std::string& method, const std::string& target, const std::string& body = {},
                     bool close = false, int version = 11);
  // True when the server has closed its side (a read finds the end of the stream).
  bool closedByPeer();

 private:
  struct Impl;
  Impl* m_impl;
};

// One request on a fresh connection that is closed afterwards.
HttpResult httpGet(unsigned short port, const std::string& target);
HttpResult httpPost(unsigned short port, const std::string& target, const std::string& body = {});

}  // namespace simtest
