// sitesim, the site exam server simulator, as a child process on a loopback port it chose itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

class SitesimProcess {
 public:
  // Starts sitesim with "--port 0" and `args` and waits up to 10 s for the line that names its
  // port. started() is false (and output() says why) when it did not come up.
  explicit SitesimProcess(const std::vector<std::string>& args = {});
  ~SitesimProcess() { stop(); }
  SitesimProcess(const SitesimProcess&) = delete;
  SitesimProcess& operator=(const SitesimProcess&) = delete;

  bool started() const { return m_port != 0; }
  int port() const { return m_port; }
  // What it wrote on both streams so far.
  std::string output() const;
  void stop() { m_process.reset(); }

 private:
  TempFolder m_folder;  // holds its output
  std::string m_log;
  std::unique_ptr<BackgroundProcess> m_process;
  int m_port = 0;
};

}  // namespace testsupport
