// Starting lighttpd and sitesim for integration tests.
#include "tests/support/lighttpd.h"

#include "console/core/server_config.h"
#include "console/core/server_limits.h"
#include "tests/support/files.h"
#include "tests/support/http_client.h"

#include <boost/json/parse.hpp>

#include <filesystem>
#include <stdexcept>

namespace testsupport {

LighttpdServer::LighttpdServer(const TempWebRoot& root, const std::string& extraConfig) {
  m_port = freeLoopbackPort();
  std::string configPath = root.webRoot() + "/tmp/jtsignal/srv.conf";
  // Tests listen on loopback only; the operator's httpd section is where such a line would go.
  std::vector<std::pair<std::string, std::string>> entries = {{"server.bind", "\"127.0.0.1\""}};
  std::string config =
      console::buildServerConfig(root.consoleFolder() + "/", m_port, console::withServerLimits(entries)) + extraConfig;
  writeFile(configPath, config);
  m_log = root.webRoot() + "/logs/lighttpd-test.log";
  std::string program = root.webRoot() + "/win32/lighttpd-jtweb.exe";
  m_process = std::make_unique<BackgroundProcess>(std::vector<std::string>{program, "-D", "-f", configPath}, m_log,
                                                  root.webRoot() + "/win32");
  m_started = waitForPort(m_port, 10000);
}

bool SitesimServer::addFault(const std::string& query) const {
  return httpRequest(m_port, "POST", "/_sim/fault?" + query).status == 200;
}

boost::json::array SitesimServer::record() const {
  // A busy machine may make one control request time out; an empty record then would read as
  // "nothing was asked", so the request is tried again and a record that never comes throws.
  for (int attempt = 0; attempt < 3; ++attempt) {
    HttpResult result = httpRequest(m_port, "GET", "/_sim/record");
    boost::json::error_code error;
    boost::json::value value = boost::json::parse(result.body, error);
    if (result.status == 200 && !error && value.is_array()) return value.as_array();
  }
  throw std::runtime_error("the simulator's record could not be read");
}

}  // namespace testsupport
