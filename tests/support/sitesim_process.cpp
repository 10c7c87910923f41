// Starts sitesim and reads the port it announces.
#include "tests/support/sitesim_process.h"

#include <chrono>
#include <thread>

#include "tests/support/files.h"

namespace testsupport {

SitesimProcess::SitesimProcess(const std::vector<std::string>& args) : m_log(m_folder.path() / "sitesim.log") {
  std::vector<std::string> argv{OVL_SITESIM_PATH, "--port", "0"};
  argv.insert(argv.end(), args.begin(), args.end());
  m_process = std::make_unique<BackgroundProcess>(argv, m_log);
  const std::string marker = "listening on 127.0.0.1:";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline && m_process->running()) {
    const std::string text = output();
    const auto at = text.find(marker);
    if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
      m_port = std::stoi(text.substr(at + marker.size()));
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string SitesimProcess::output() const { return readFile(m_log); }

}  // namespace testsupport
