// Sends the console's debug lines to the viewer window through the window-message layer.
#include "console/core/debug_sender.h"

#include <QDateTime>

#include "platform/winmsg.h"

namespace console {
namespace {
constexpr char kViewerClass[] = "TF_VorDebugger";
constexpr char kViewerCaption[] = "VorDebugger";
}  // namespace

void DebugSender::sendDebug(const std::string& line) {
  if (!enabled()) return;
  try {
    const auto viewer = platform::winmsg::findWindow(kViewerClass, kViewerCaption);
    if (viewer == 0) return;  // no viewer: the line is dropped
    std::string data = line;
    data += '\0';  // the viewer takes the text and one zero byte after it
    if (!platform::winmsg::sendCopyData(viewer, m_windowHandle.load(), 0, data))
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
