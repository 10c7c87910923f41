// The real lighttpd serving a temporary web root on a free loopback port, configured with the
// same srv.conf the console writes.
#pragma once

#include "tests/support/process.h"
#include "tests/support/sitesim_process.h"
#include "tests/support/web_root.h"

#include <boost/json/array.hpp>

#include <memory>
#include <string>

namespace testsupport {

class LighttpdServer {
 public:
  // Writes srv.conf (bound to 127.0.0.1 only) and starts lighttpd; port() tells where.
  explicit LighttpdServer(const TempWebRoot& root, const std::string& extraConfig = std::string());
  int port() const { return m_port; }
  bool started() const { return m_started; }
  std::string logFile() const { return m_log; }

 private:
  int m_port;
  std::string m_log;
  bool m_started = false;
  std::unique_ptr<BackgroundProcess> m_process;
};

// The site exam server simulator as a child process on a loopback port, with its control requests.
class SitesimServer {
 public:
  explicit SitesimServer(const std::vector<std::string>& extraArgs = {})
      : m_process(std::make_unique<SitesimProcess>(extraArgs)), m_port(m_process->port()) {}
  int port() const { return m_port; }
  bool started() const { return m_port != 0; }
  std::string hostPort() const { return "127.0.0.1:" + std::to_string(m_port); }
  void stop() { m_process.reset(); }
  // Queues a fault ("mod=C5&kind=word&word=wait&count=1") and reads the record of requests.
  bool addFault(const std::string& query) const;
  boost::json::array record() const;

 private:
  std::unique_ptr<SitesimProcess> m_process;
  int m_port;  // kept after stop()
};

}  // namespace testsupport
