// A private X display for the window tests: Xvfb on a display number it picks itself, with the
// openbox window manager on it (title bars, close boxes, focus), ended with the tests.
#pragma once

#include <memory>
#include <string>

#include "tests/support/process.h"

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

  std::unique_ptr<testsupport::BackgroundProcess> m_xvfb;
  std::unique_ptr<testsupport::BackgroundProcess> m_openbox;
  std::string m_display;
  std::string m_failure;
};

// The one display of this test program (null when the program made none).
DisplayServer* testDisplay();

// The first line (up to 255 bytes) that a shell command writes; "" when it writes none.
std::string firstOutputLine(const std::string& command);

}  // namespace console::testing
