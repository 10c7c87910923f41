// Reads frames and the active window with xprop, the same properties openbox keeps for pagers.
#include "tests/console/display/window_facts.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <string>

#include "tests/console/display/display_server.h"

namespace console::testing {

// Reads openbox's extents, which xprop lists as left, right, top, bottom, and reorders them into
// QMargins' left, top, right, bottom. For example, extents 1, 1, 24, 4 around a window at 100,100
// 400x300 give a frame at 99,76 402x328.
QRect frameOf(const QWidget* window) {
  if (!window || !window->isVisible()) return {};
  const QString text = QString::fromStdString(
      firstOutputLine("xprop -id " + std::to_string(quint64(window->winId())) + " _NET_FRAME_EXTENTS 2>/dev/null"));
  // Output without '=' means no extents could be read, so the frame stays empty.
  if (!text.contains('=')) return {};
  const QStringList extents = text.section('=', 1).split(',');  // left, right, top, bottom
  if (extents.size() != 4) return {};
  return window->geometry().marginsAdded(QMargins(extents[0].trimmed().toInt(), extents[2].trimmed().toInt(),
                                                  extents[1].trimmed().toInt(), extents[3].trimmed().toInt()));
}

bool shownWithFrame(const QWidget* window) {
  const QRect frame = frameOf(window);
  // A frame only counts when its top extent is nonzero, meaning a title bar stands above the
  // window. A frame that is empty or has no top extent fails.
  return frame.isValid() && frame.top() < window->geometry().top();
}

QString rectText(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString describeWindows() {
  // Asked once, so that every window is compared against the same answer from the display.
  const quint64 active = activeWindowId();
  QStringList shown;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    QString marks;
    if (window == QApplication::activeModalWidget()) marks += " (modal)";
    if (window == QApplication::activePopupWidget()) marks += " (popup)";
    if (window->isActiveWindow()) marks += " (active in Qt)";
    // The nonzero check keeps a window without a native id from being marked when no window is
    // active, since `active` is then 0.
    if (window->internalWinId() && quint64(window->internalWinId()) == active) marks += " (active in openbox)";
    shown << window->objectName() + marks + " at " + rectText(window->geometry()) + " in frame " +
                 rectText(frameOf(window));
  }
  return shown.join(QStringLiteral("; ")) + QStringLiteral("; openbox's active window 0x%1").arg(active, 0, 16);
}

quint64 activeWindowId() {
  // "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x600007"; no such line while nothing is active.
  const std::string line = firstOutputLine("xprop -root _NET_ACTIVE_WINDOW 2>/dev/null");
  const auto hash = line.find('#');
  if (hash == std::string::npos) return 0;
  bool ok = false;
  // A failed parse returns 0, the same as having no active window.
  const quint64 id = QString::fromStdString(line.substr(hash + 1)).trimmed().toULongLong(&ok, 16);
  return ok ? id : 0;
}

bool takesKeys(const QWidget* window, quint64 activeId) {
  if (!window || !window->isVisible()) return false;
  // An open list has no focus of its own in openbox, so the check moves on to the top-level window
  // of the list's owner.
  if (window->windowType() == Qt::Popup) {
    const QWidget* owner = window->parentWidget();
    return QApplication::activePopupWidget() == window && owner && takesKeys(owner->window(), activeId);
  }
  // Qt and openbox must both agree; either one alone can lag behind the other.
  return window->isActiveWindow() && window->internalWinId() && quint64(window->internalWinId()) == activeId;
}

bool saveScreen(const QString& name) {
  const QString dir = QStringLiteral(OVL_SCREENSHOT_DIR);
  QDir().mkpath(dir);
  // grabWindow(0) takes the whole screen. A failed save returns false.
  return QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QLatin1Char('/') + name);
}

}  // namespace console::testing
