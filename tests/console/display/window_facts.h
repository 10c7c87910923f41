// What the test display says about the console's windows: frames as openbox drew them, the window
// openbox made active, a failure's description of the shown windows and a picture of the screen.
// Everything here runs on the GUI thread except activeWindowId, which only asks the display.
#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace console::testing {

// A window's frame as the window manager drew it: its place on the screen grown by the frame
// extents that openbox sets on it (Qt's own idea of the frame can lag behind). Empty while the
// window has no frame.
QRect frameOf(const QWidget* window);

// Shown, and the window manager's frame around it is known (title bar above the window).
bool shownWithFrame(const QWidget* window);

QString rectText(const QRect& r);

// The shown windows with their places and frames, the modal and the active one marked.
QString describeWindows();

// The root window's _NET_ACTIVE_WINDOW (the client window openbox gave the focus); 0 for none.
quint64 activeWindowId();

// Whether `window` takes the keyboard now: openbox made it the active window and Qt saw the
// focus arrive (its isActiveWindow). A popup (an open list) takes the keys while it is Qt's
// active popup and the window it belongs to takes them.
bool takesKeys(const QWidget* window, quint64 activeId);

// A picture of the whole screen in build/test-output/console/<name>.
bool saveScreen(const QString& name);

}  // namespace console::testing
