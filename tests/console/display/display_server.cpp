// Xvfb reports its display number through -displayfd; openbox counts as ready once it has set
// the root window's supporting-WM property, which xprop reads.
#include "tests/console/display/display_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace console::testing {
namespace {

bool windowManagerReady(const std::string& display) {
  return firstOutputLine("DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")
             .find("window id") != std::string::npos;
}

// How long Xvfb and openbox may each take to start: generous, as a loaded machine starts them slowly.
constexpr std::chrono::milliseconds kStartLimit{30000};

DisplayServer* g_display = nullptr;

}  // namespace

DisplayServer::DisplayServer() {
  g_display = this;
  // Only the pipe's writing end goes to Xvfb; nothing else runs yet that could inherit it.
  int fds[2];
  if (::pipe(fds) != 0 || ::fcntl(fds[0], F_SETFD, FD_CLOEXEC) != 0) {
    m_failure = "no pipe for Xvfb's display number";
    return;
  }
  m_xvfb = std::make_unique<testsupport::BackgroundProcess>(
      std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-dpi",
                               "96", "-nolisten", "tcp"},
      "/dev/null");
  ::close(fds[1]);
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  char c = 0;
  while (::poll(&wait, 1, int(kStartLimit.count())) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (number.empty()) {
    m_failure = "Xvfb did not start (is the xvfb package installed?)";
    stop();
    return;
  }
  m_display = ":" + number;
  ::setenv("DISPLAY", m_display.c_str(), 1);
  m_openbox = std::make_unique<testsupport::BackgroundProcess>(std::vector<std::string>{"openbox", "--sm-disable"},
                                                               "/dev/null");
  const auto end = std::chrono::steady_clock::now() + kStartLimit;
  bool ready = windowManagerReady(m_display);
  while (!ready && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ready = windowManagerReady(m_display);
  }
  if (!ready) {
    m_failure = "openbox did not take the display " + m_display;
    stop();
    return;
  }
}

DisplayServer::~DisplayServer() {
  if (g_display == this) g_display = nullptr;
  stop();
}

void DisplayServer::stop() {
  m_openbox.reset();
  m_xvfb.reset();
}

DisplayServer* testDisplay() { return g_display; }

std::string firstOutputLine(const std::string& command) {
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return std::string();
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, out) != nullptr;
  ::pclose(out);
  return read ? std::string(line) : std::string();
}

}  // namespace console::testing
