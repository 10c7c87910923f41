// xdotool runs on the driving thread; every look at a widget goes through onGui, and the active
// window is read from openbox's _NET_ACTIVE_WINDOW as well as from Qt (see takesKeys).
#include "tests/console/display/display_operator.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <cstdlib>
#include <thread>

#include "tests/console/display/window_facts.h"

namespace console::testing {
namespace {

using namespace std::chrono_literals;

// A window that has not taken the focus by itself after this long is activated through openbox;
// asked again after the second figure, as a request can be lost while the window manager is busy.
constexpr auto kOwnFocusGrace = 1s;
constexpr auto kAskAgainAfter = 3s;

bool xdotool(const QString& arguments) {
  const QByteArray command = "xdotool " + arguments.toUtf8() + " >/dev/null 2>&1";
  return std::system(command.constData()) == 0;
}

QWidget* windowOf(const WidgetOf& widget) {
  QWidget* found = widget();
  return found ? found->window() : nullptr;
}

QString fieldText(const QWidget* field) {
  if (auto* line = qobject_cast<const QLineEdit*>(field)) return line->text();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(field)) return plain->toPlainText();
  return QStringLiteral("(no text field)");
}

QString nameOf(const QWidget* widget) {
  return widget ? (widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                  : widget->objectName())
                : QStringLiteral("(no window)");
}

}  // namespace

QMessageBox* shownBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

QWidget* boxButton(QMessageBox::ButtonRole role) {
  QMessageBox* box = shownBox();
  if (!box) return nullptr;
  for (QAbstractButton* button : box->buttons())
    if (box->buttonRole(button) == role) return button;
  return nullptr;
}

bool Operator::run(const QString& arguments) {
  if (xdotool(arguments)) return true;
  failures << "xdotool " + arguments + " failed";
  return false;
}

void Operator::noteFailure(const QString& what) {
  failures << "never saw: " + what + "; windows: " + onGui(describeWindows);
  onGui([] { saveScreen(QStringLiteral("display-failure.png")); });  // to see what was there instead
}

bool Operator::activate(const WidgetOf& window) {
  const auto start = std::chrono::steady_clock::now();
  auto askAt = start + kOwnFocusGrace;
  while (std::chrono::steady_clock::now() - start < kStepLimit) {
    const quint64 active = activeWindowId();
    if (onGui([&] { return takesKeys(window(), active); })) return true;
    if (std::chrono::steady_clock::now() >= askAt) {
      // An open list belongs to its window: that is the one openbox can activate.
      QString name;
      const quint64 id = onGui([&] {
        QWidget* target = window();
        if (target && target->windowType() == Qt::Popup && target->parentWidget()) target = target->parentWidget()->window();
        name = nameOf(target);
        return target && target->isVisible() ? quint64(target->winId()) : quint64(0);
      });
      // A request that fails (the window manager busy, the window going) is simply made again.
      if (id != 0 && xdotool(QStringLiteral("windowactivate %1").arg(id))) activated << name;
      askAt = std::chrono::steady_clock::now() + kAskAgainAfter;
    }
    std::this_thread::sleep_for(50ms);
  }
  noteFailure(onGui([&] { return nameOf(window()); }) + " active");
  return false;
}

bool Operator::clickAt(const QPoint& at) {
  return run(QStringLiteral("mousemove --sync %1 %2 click 1").arg(at.x()).arg(at.y()));
}

bool Operator::click(const WidgetOf& control) {
  if (!activate([&] { return windowOf(control); })) return false;
  const QPoint at = onGui([&] {
    QWidget* widget = control();
    return widget && widget->isVisible() ? widget->mapToGlobal(widget->rect().center()) : QPoint(-1, -1);
  });
  if (at.x() < 0) {
    failures << "no control to click";
    return false;
  }
  return clickAt(at);
}

bool Operator::clickCloseBox(const WidgetOf& window) {
  if (!activate(window)) return false;
  const QPoint at = onGui([&] {
    QWidget* widget = window();
    if (!widget) return QPoint(-1, -1);
    const QRect frame = frameOf(widget);
    const int title = widget->geometry().top() - frame.top();
    return QPoint(frame.right() - title / 2 - 1, frame.top() + title / 2);
  });
  if (at.x() < 0) {
    failures << "no window to close";
    return false;
  }
  return clickAt(at);
}

bool Operator::key(const WidgetOf& target, const QString& keys) {
  return activate(target) && run("key --delay 60 " + keys);
}

bool Operator::type(const WidgetOf& target, const QString& text) {
  return activate(target) && run("type --delay 40 '" + text + "'");
}

bool Operator::retype(const WidgetOf& field, const QString& text) {
  const WidgetOf window = [field] { return windowOf(field); };
  const QString name = onGui([&] { return nameOf(field()); });
  return click(field) && waitFor(name + " with the focus", [&] { return field() && field()->hasFocus(); }) &&
         key(window, "ctrl+a BackSpace") && waitFor(name + " emptied", [&] { return fieldText(field()).isEmpty(); }) &&
         type(window, text) && waitFor(name + " holding \"" + text + "\"", [&] { return fieldText(field()) == text; });
}

bool Operator::waitFor(const QString& what, const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (onGui(done)) return true;
    std::this_thread::sleep_for(50ms);
  }
  noteFailure(what);
  return false;
}

}  // namespace console::testing
