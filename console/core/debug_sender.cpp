// Sends the console's debug lines to the viewer window through the window-message layer.
#include "console/core/debug_sender.h"

#include <QDateTime>
#include <stdexcept>

#include "platform/winmsg.h"

namespace console {
namespace {
constexpr char kViewerClass[] = "TF_VorDebugger";
constexpr char kViewerCaption[] = "VorDebugger";
}  // namespace

void DebugSender::sendDebug(const std::string& line) {
  if (!enabled() || m_viewerSlow.load()) return;
  try {
    // Only a viewer of this user or root counts; with none the line is dropped.
    const auto viewer = platform::winmsg::handleForName(kViewerClass, kViewerCaption);
    std::string data = line;
    data += '\0';  // the viewer takes the text and one zero byte after it
    const auto result = platform::winmsg::trySendCopyData(viewer, m_windowHandle.load(), 0, data, m_viewerWaitMs);
    if (result == platform::winmsg::SendResult::NoWindow || result == platform::winmsg::SendResult::Delivered) return;
    // A viewer that does not answer in time gets no more lines: the console never waits on it again.
    if (result == platform::winmsg::SendResult::NotAnswered) m_viewerSlow.store(true);
    throw std::runtime_error("the viewer did not take the line");
  } catch (...) {
    try {
      if (m_onFailure) m_onFailure();
    } catch (...) {
      // a failure to show the failure is ignored as well
    }
  }
}

QString debuggerFailureCaption() {
  return QStringLiteral("Debugger Exception @") +
         QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

}  // namespace console
