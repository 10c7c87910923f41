// The operator's hands on the test display: real clicks and keys (xdotool) sent from a driving
// thread while the GUI thread runs the console's windows. Each click or key waits first until the
// window that should take it is the active one, so that nothing is typed into a window that has
// not got the keyboard yet (a loaded machine can take seconds to hand over the focus).
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <type_traits>

class QWidget;

namespace console::testing {

// Runs `work` on the GUI thread and waits for it; the GUI thread may be inside a modal dialog.
template <typename Work>
auto onGui(Work work) -> decltype(work()) {
  if constexpr (std::is_void_v<decltype(work())>) {
    QMetaObject::invokeMethod(qApp, work, Qt::BlockingQueuedConnection);
  } else {
    decltype(work()) result{};
    QMetaObject::invokeMethod(qApp, [&] { result = work(); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

// Finds a widget on the GUI thread each time it is asked: windows come and go during a script.
using WidgetOf = std::function<QWidget*()>;

// The shown message box and the button on it that gives `role`'s answer. By role rather than by
// text, so the same script works whatever the buttons say.
QMessageBox* shownBox();
QWidget* boxButton(QMessageBox::ButtonRole role);

class Operator {
 public:
  // How long one step may take to show its effect: generous, as a loaded machine is slow, and
  // still far below the test's own time limit.
  static constexpr std::chrono::seconds kStepLimit{30};

  QStringList failures;
  QStringList activated;  // windows openbox was asked to activate, as they had not taken the focus by themselves

  // Waits until `window` takes the keyboard; when it has not taken it after a moment, asks openbox
  // to activate it, as a pager would (and an operator clicking its title bar), and waits again.
  bool activate(const WidgetOf& window);

  // A click on the middle of a control, wherever its window now stands, once that window is active.
  bool click(const WidgetOf& control);
  // A click on a point of the screen, with no window to wait for (a title bar that should bring
  // its window forward).
  bool clickAt(const QPoint& at);
  // The close box at the right end of a window's title bar, as openbox draws it, once the window
  // is active.
  bool clickCloseBox(const WidgetOf& window);
  // Keys (xdotool key names) and text typed into `target`, a window or an open list.
  bool key(const WidgetOf& target, const QString& keys);
  bool type(const WidgetOf& target, const QString& text);
  // Replaces the text of an edit field through the mouse and the keyboard, each step waiting for
  // the last one's effect: the field has the focus, is empty, then holds `text`.
  bool retype(const WidgetOf& field, const QString& text);

  // Polls `done` on the GUI thread until it holds; notes `what` when it never does.
  bool waitFor(const QString& what, const std::function<bool()>& done,
               std::chrono::milliseconds limit = kStepLimit);

 private:
  bool run(const QString& arguments);
  void noteFailure(const QString& what);
};

}  // namespace console::testing
