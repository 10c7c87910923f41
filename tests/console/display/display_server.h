// A private X display for the window tests: Xvfb on a display number it picks itself, with the
// openbox window manager on it (title bars, close boxes, focus), ended with the tests.
#pragma once

#include <sys/types.h>

#include <string>

namespace console::testing {

class DisplayServer {
 public:
  // Starts both; on failure `failure()` says why and nothing is left running.
  DisplayServer();
  ~DisplayServer();
  DisplayServer(const DisplayServer&) = delete;
  DisplayServer& operator=(const DisplayServer&) = delete;

  bool running() const { return m_failure.empty(); }
  const std::string& failure() const { return m_failure; }
  // ":N", the value of DISPLAY for the programs that use it.
  const std::string& display() const { return m_display; }

 private:
  void stop();

  pid_t m_xvfb = -1;
  pid_t m_openbox = -1;
  std::string m_display;
  std::string m_failure;
};

// The one display of this test program (null when the program made none).
DisplayServer* testDisplay();

}  // namespace console::testing
