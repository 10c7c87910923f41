// The simulator tests' requests with the console's headers.
#include "sim_requests.h"

#include "common/http.h"

namespace simtest {

HttpResult Connection::request(const std::string& method, const std::string& target, const std::string& body,
                               bool close, int version) {
  // Every request carries the system's own User-Agent constant. Only POST gets the form content
  // type, matching the "load=" bodies the tests send.
  testsupport::HttpRequest request{method, target, {{"User-Agent", common::kUserAgent}}, body, close, version};
  if (method == "POST") request.headers["Content-Type"] = "application/x-www-form-urlencoded";
  return m_connection.request(request);
}

// The temporary Connection lives until the full expression ends, so the reply is read before the
// connection closes.
HttpResult httpGet(int port, const std::string& target) { return Connection(port).request("GET", target, {}, true); }

HttpResult httpPost(int port, const std::string& target, const std::string& body) {
  return Connection(port).request("POST", target, body, true);
}

}  // namespace simtest
