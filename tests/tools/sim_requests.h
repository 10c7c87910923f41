// The simulator tests' requests: sent the way the console sends them (its user agent, forms for
// POST), on the shared test HTTP client.
#pragma once

#include <string>

#include "tests/support/http_client.h"

namespace simtest {

using testsupport::HttpResult;

// One connection to 127.0.0.1:port carrying requests until it closes.
class Connection {
 public:
  explicit Connection(int port) : m_connection(port, 10000) {}
  // `close` asks the server to close after this reply; `version` 10 sends HTTP/1.0.
  HttpResult request(const std::string& method, const std::string& target, const std::string& body = {},
                     bool close = false, int version = 11);
  bool closedByPeer() { return m_connection.closedByPeer(); }

 private:
  testsupport::HttpConnection m_connection;
};

// One request on a fresh connection that is closed afterwards.
HttpResult httpGet(int port, const std::string& target);
HttpResult httpPost(int port, const std::string& target, const std::string& body = {});

}  // namespace simtest
