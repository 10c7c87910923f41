// The console's side of the debug log: lines go to the viewer window only while the hidden debug
// check box is on, carrying the main window's handle; a failed send is shown in the caption.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace console {

class DebugSender {
 public:
  // Read from the discovery thread too, so the gate is atomic.
  void setEnabled(bool on) { m_enabled.store(on); }
  bool enabled() const { return m_enabled.load(); }
  void setWindowHandle(std::uint64_t handle) { m_windowHandle.store(handle); }
  // Told when a send fails; the main window puts "Debugger Exception @" and the time in its caption.
  void setFailureHandler(std::function<void()> handler) { m_onFailure = std::move(handler); }

  // How long a line waits for the viewer to take it (tests on a loaded machine wait longer).
  static constexpr int kViewerWaitMs = 200;
  void setViewerWaitMs(int ms) { m_viewerWaitMs = ms; }

  // Sends the line unchanged (no run id) to the viewer when it exists; dropped otherwise, and
  // for good once the viewer has not answered within the wait.
  void sendDebug(const std::string& line);
  void sendDebug(const QString& line) { sendDebug(line.toStdString()); }

 private:
  std::atomic<bool> m_enabled{false};
  std::atomic<std::uint64_t> m_windowHandle{0};
  std::atomic<bool> m_viewerSlow{false};
  int m_viewerWaitMs = kViewerWaitMs;
  std::function<void()> m_onFailure;
};

// The caption text after a failed send: "Debugger Exception @" and the current date and time.
QString debuggerFailureCaption();

}  // namespace console
