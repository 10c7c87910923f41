// The console's windows on a real X display with a window manager, driven as an operator drives
// them: real mouse clicks and key presses (xdotool) on the main window, the DHCP settings dialog,
// the auto-relay dialog, the web server settings dialog and the monitor; typing into every edit
// field, each dialog closed by Esc and by its title bar's close box, the DHCP dialog left without
// a usable local address, the monitor brought forward and closed, and the main window's close
// with its question. Pictures of the whole screen go to build/test-output/console/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "console/core/jtw_mod.h"
#include "console/ui/message_box_prompter.h"
#include "console/ui/tf_mon80.h"
#include "tests/console/display/display_server.h"
#include "tests/console/support/fake_slot_table.h"
#include "tests/console/support/text_fit.h"
#include "tests/console/ui/recording_window.h"

namespace console {
namespace {

using namespace std::chrono_literals;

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

bool saveScreen(const QString& name) {
  const QString dir = QStringLiteral(OVL_SCREENSHOT_DIR);
  QDir().mkpath(dir);
  return QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QLatin1Char('/') + name);
}

// A window's frame as the window manager drew it: its place on the screen grown by the frame
// extents that openbox sets on it (Qt's own idea of the frame can lag behind). Empty while the
// window has no frame.
QRect frameOf(const QWidget* window) {
  if (!window || !window->isVisible()) return {};
  const QString text = QString::fromStdString(testing::firstOutputLine(
      "xprop -id " + std::to_string(quint64(window->winId())) + " _NET_FRAME_EXTENTS 2>/dev/null"));
  if (!text.contains('=')) return {};
  const QStringList extents = text.section('=', 1).split(',');  // left, right, top, bottom
  if (extents.size() != 4) return {};
  return window->geometry().marginsAdded(QMargins(extents[0].trimmed().toInt(), extents[2].trimmed().toInt(),
                                                  extents[1].trimmed().toInt(), extents[3].trimmed().toInt()));
}

QString rectText(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

// The shown windows with their places and frames, the modal one marked, for a failure's message.
QString describeWindows() {
  QStringList shown;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    shown << window->objectName() + (window == QApplication::activeModalWidget() ? " (modal)" : "") + " at " +
                 rectText(window->geometry()) + " in frame " + rectText(frameOf(window));
  }
  return shown.join(QStringLiteral("; "));
}

// The operator's hands: xdotool on the test display, run from the driving thread.
class Operator {
 public:
  QStringList failures;

  bool run(const QString& arguments) {
    const QByteArray command = "xdotool " + arguments.toUtf8() + " >/dev/null 2>&1";
    if (std::system(command.constData()) == 0) return true;
    failures << "xdotool " + arguments + " failed";
    return false;
  }
  bool click(const QPoint& at) {
    return run(QStringLiteral("mousemove --sync %1 %2 click 1").arg(at.x()).arg(at.y()));
  }
  // A click on the middle of a control, wherever its window now stands.
  bool click(const std::function<QWidget*()>& control) {
    const QPoint at = onGui([&] {
      QWidget* widget = control();
      return widget ? widget->mapToGlobal(widget->rect().center()) : QPoint(-1, -1);
    });
    if (at.x() < 0) {
      failures << "no control to click";
      return false;
    }
    return click(at);
  }
  // The close box at the right end of a window's title bar, as openbox draws it.
  bool clickCloseBox(const std::function<QWidget*()>& window) {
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
    return click(at);
  }
  bool key(const QString& keys) { return run("key --delay 60 " + keys); }
  bool type(const QString& text) { return run("type --delay 40 '" + text + "'"); }

  // Polls `done` on the GUI thread until it holds; notes `what` when it never does.
  bool waitFor(const QString& what, const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (onGui(done)) return true;
      std::this_thread::sleep_for(50ms);
    }
    failures << "never saw: " + what + "; windows: " + onGui(describeWindows);
    onGui([] { saveScreen(QStringLiteral("display-failure.png")); });  // to see what was there instead
    return false;
  }
  // Replaces the text of the edit field under the click with `text` through the keyboard.
  bool retype(const std::function<QWidget*()>& field, const QString& text) {
    return click(field) && key("ctrl+a BackSpace") && type(text);
  }
};

QWidget* modal() { return QApplication::activeModalWidget(); }
QMessageBox* box() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }
// Shown, and the window manager's frame around it is known (title bar above the window).
bool shownWithFrame(const QWidget* window) {
  const QRect frame = frameOf(window);
  return frame.isValid() && frame.top() < window->geometry().top();
}
// Empty when the frames' middles of a dialog and of the main window differ by at most a few
// pixels, else where both frames stand.
QString offCentre(const QWidget* dialog, const QWidget* main) {
  if ((frameOf(dialog).center() - frameOf(main).center()).manhattanLength() <= 6) return {};
  return dialog->objectName() + " is not centred: frame " + rectText(frameOf(dialog)) + " (window " +
         rectText(dialog->geometry()) + "), main window's frame " + rectText(frameOf(main));
}


TEST(ConsoleOnADisplay, OperatorUsesEveryWindowWithMouseAndKeyboard) {
  testing::DisplayServer* display = testing::testDisplay();
  if (!display || !display->running())
    GTEST_SKIP() << "no X display for this test: " << (display ? display->failure() : "none was started");

  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  qputenv("TEMP", temp.path().toUtf8());
  qputenv("OVL_DESKTOP", QByteArray("quill-display-") + QByteArray::number(QCoreApplication::applicationPid()));

  // The windows as the main block makes them, with the real message boxes; the address agent
  // finds no usable address, and the web executor's switch only notes its calls.
  MessageBoxPrompter prompter;
  testing::RecordingWindow F_Utama(prompter, testing::isolatedSettings());
  prompter.setParent(&F_Utama);
  F_Utama.fixedLocalList = QString();
  F_Utama.webExecutorAsksOnStop = true;
  testing::FakeSlotTable table;
  const QDateTime now = QDateTime::currentDateTime();
  table.fill(0, 120, "192.168.16.21", "Ani Lestari", "P0001", now);
  table.fill(1, 120, "192.168.16.22", "Bagus Wicaksono Adiprasetyo Kusumaningrum", "P0002", now.addSecs(-400));
  TKMod& kmod = *F_Utama.KMod;
  TF_Mon80 F_Mon80(MonitorSources{&table, &kmod.state(), [&](qint64 bytes) { return kmod.getSizeStr(bytes); },
                                  [](const QString&) {}, [] { return QDateTime::currentDateTime(); }});
  F_Mon80.setAttribute(Qt::WA_QuitOnClose, false);
  F_Utama.setMonitorWindow(&F_Mon80);
  F_Utama.move(20, 20);  // the left of the screen, so that the monitor finds room on the right
  F_Utama.show();

  QPointer<QWidget> autoP;
  QPointer<QWidget> conf;
  QStringList cutTexts;
  Operator hand;
  std::atomic<bool> driven{false};
  std::thread driver([&] {
    auto* main = &F_Utama;
    auto child = [main](const char* name) { return [main, name] { return main->findChild<QWidget*>(name); }; };
    auto in = [](const QPointer<QWidget>& window, const char* name) {
      return [&window, name] { return window ? window->findChild<QWidget*>(name) : nullptr; };
    };
    auto script = [&] {
      if (!hand.waitFor("the main window with its title bar", [&] { return shownWithFrame(main); })) return;

      // The management page through the menu: a click and the keyboard.
      if (!hand.click(child("cbMenu")) || !hand.key("Down Return")) return;
      if (!hand.waitFor("the management page",
                        [&] { return main->findChild<QStackedWidget*>("pgControl")->currentIndex() == 1; }))
        return;
      if (!hand.click(child("btnJtMon")) || !hand.waitFor("the monitor", [&] { return shownWithFrame(&F_Mon80); }))
        return;

      // The DHCP settings dialog with no usable local address: typing, Simpan's box, then Esc.
      if (!hand.click(child("btnSetDHCP")) ||
          !hand.waitFor("the DHCP settings dialog", [&] { return shownWithFrame(main->F_DHCP) && modal() == main->F_DHCP; }))
        return;
      hand.failures << onGui([&] { return offCentre(main->F_DHCP, main); });
      if (!hand.retype([&] { return main->F_DHCP->edNetwork(); }, "10.20.0.0") ||
          !hand.retype([&] { return main->F_DHCP->edCIDR(); }, "16"))
        return;
      hand.waitFor("the typed network and CIDR", [&] {
        return main->F_DHCP->edNetwork()->text() == "10.20.0.0" && main->F_DHCP->edCIDR()->text() == "16";
      });
      cutTexts << onGui([&] { return testing::cutTexts(*main->F_DHCP) + testing::cutTexts(F_Mon80); });
      if (!onGui([] { return saveScreen("display-dhcp.png"); })) hand.failures << "no screen picture";
      if (!hand.click([&] { return main->F_DHCP->findChild<QWidget*>("sbSimpan"); }) ||
          !hand.waitFor("the box that asks for a server", [] { return box() && box()->text() == "Anda harus memilih IP Server"; }))
        return;
      if (!hand.key("Escape") || !hand.waitFor("the DHCP dialog again", [&] { return modal() == main->F_DHCP; })) return;
      if (!hand.key("Escape") || !hand.waitFor("the DHCP dialog closed by Esc", [&] { return main->F_DHCP->isHidden(); }))
        return;

      // The auto-relay dialog: relay mode by keyboard, an address typed, then its settings dialog.
      if (!hand.click(child("btnSetAutoP")) ||
          !hand.waitFor("the auto-relay dialog", [&] { return modal() && modal()->objectName() == "F_AutoP" && shownWithFrame(modal()); }))
        return;
      autoP = onGui([] { return QPointer<QWidget>(modal()); });
      hand.failures << onGui([&] { return offCentre(autoP, main); });
      if (!hand.click(in(autoP, "cbServer")) || !hand.key("Down Return") ||
          !hand.waitFor("the relay address field", [&] { return autoP->findChild<QWidget*>("edServerIP")->isVisible(); }))
        return;
      if (!hand.retype(in(autoP, "edServerIP"), "10.1.2.3")) return;
      hand.waitFor("the typed relay address",
                   [&] { return autoP->findChild<QLineEdit*>("edServerIP")->text() == "10.1.2.3"; });
      if (!hand.click(in(autoP, "sbConf")) ||
          !hand.waitFor("the web server settings dialog",
                        [&] { return modal() && modal()->objectName() == "F_ConfJTW" && shownWithFrame(modal()); }))
        return;
      conf = onGui([] { return QPointer<QWidget>(modal()); });
      hand.failures << onGui([&] { return offCentre(conf, main); });
      if (!hand.click(in(conf, "mmConf")) || !hand.type("server.max-connections = 64")) return;
      hand.waitFor("the typed directive", [&] {
        return conf->findChild<QPlainTextEdit*>("mmConf")->toPlainText() == "server.max-connections = 64";
      });
      cutTexts << onGui([&] { return testing::cutTexts(*autoP) + testing::cutTexts(*conf) + testing::cutTexts(*main); });
      if (!onGui([] { return saveScreen("display-operator.png"); })) hand.failures << "no screen picture";

      // The settings dialog by its close box, the auto-relay dialog by Esc, the monitor by its close box.
      if (!hand.clickCloseBox([&] { return conf.data(); }) ||
          !hand.waitFor("the settings dialog closed by its close box", [&] { return conf.isNull() || conf->isHidden(); }))
        return;
      if (!hand.key("Escape") ||
          !hand.waitFor("the auto-relay dialog closed by Esc", [&] { return autoP.isNull() || autoP->isHidden(); }))
        return;

      // The other way round: the DHCP dialog and the auto-relay dialog by their close boxes, the
      // web server settings dialog by Esc.
      if (!hand.click(child("btnSetDHCP")) ||
          !hand.waitFor("the DHCP settings dialog again", [&] { return shownWithFrame(main->F_DHCP) && modal() == main->F_DHCP; }))
        return;
      if (!hand.clickCloseBox([&] { return main->F_DHCP; }) ||
          !hand.waitFor("the DHCP dialog closed by its close box", [&] { return main->F_DHCP->isHidden(); }))
        return;
      if (!hand.click(child("btnSetAutoP")) ||
          !hand.waitFor("the auto-relay dialog again", [&] { return modal() && modal()->objectName() == "F_AutoP" && shownWithFrame(modal()); }))
        return;
      autoP = onGui([] { return QPointer<QWidget>(modal()); });
      if (!hand.click(in(autoP, "sbConf")) ||
          !hand.waitFor("the web server settings dialog again",
                        [&] { return modal() && modal()->objectName() == "F_ConfJTW" && shownWithFrame(modal()); }))
        return;
      conf = onGui([] { return QPointer<QWidget>(modal()); });
      if (!hand.key("Escape") ||
          !hand.waitFor("the settings dialog closed by Esc", [&] { return conf.isNull() || conf->isHidden(); }))
        return;
      if (!hand.waitFor("the auto-relay dialog in front", [&] { return modal() == autoP.data() && autoP->isActiveWindow(); }) ||
          !hand.clickCloseBox([&] { return autoP.data(); }) ||
          !hand.waitFor("the auto-relay dialog closed by its close box", [&] { return autoP.isNull() || autoP->isHidden(); }))
        return;

      // The monitor went behind the main window: its title bar brings it forward first.
      const QPoint monitorTitle = onGui([&] {
        const QRect frame = frameOf(&F_Mon80);
        return frame.topLeft() + QPoint(60, (F_Mon80.geometry().top() - frame.top()) / 2);
      });
      if (!hand.click(monitorTitle) ||
          !hand.waitFor("the monitor in front", [&] { return QApplication::activeWindow() == &F_Mon80; }))
        return;
      if (!hand.clickCloseBox([&] { return &F_Mon80; }) ||
          !hand.waitFor("the monitor closed by its close box", [&] { return F_Mon80.isHidden(); }))
        return;

      // The web executor on, then the main window's close box: No keeps it, Yes closes it.
      if (!hand.click(child("cbxP80")) ||
          !hand.waitFor("the web executor box ticked", [&] { return main->findChild<QCheckBox*>("cbxP80")->isChecked(); }))
        return;
      for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        if (!hand.clickCloseBox([&] { return main; }) ||
            !hand.waitFor("the close question", [] { return box() && box()->text().startsWith("Pelaksana Web sedang aktif"); }))
          return;
        if (!hand.click([answer] { return box()->button(answer); })) return;
      }
      if (!hand.waitFor("the web executor's own question", [] { return box() && box()->text() == "Hentikan Pelaksana Web?"; }) ||
          !hand.key("Return"))
        return;
      hand.waitFor("the main window closed", [&] { return main->isHidden(); });
    };
    script();
    // Whatever happened, no modal dialog may keep the test waiting.
    onGui([&] {
      while (QWidget* open = QApplication::activeModalWidget()) open->close();
    });
    driven = true;
  });
  while (!driven) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  driver.join();

  hand.failures.removeAll(QString());
  EXPECT_TRUE(hand.failures.isEmpty()) << hand.failures.join('\n').toStdString();
  EXPECT_TRUE(cutTexts.isEmpty()) << cutTexts.join('\n').toStdString();
  EXPECT_TRUE(F_Utama.isHidden()) << "the main window's close box closes it";
  EXPECT_EQ(F_Utama.calls.filter("cbxP80Change").join('|').toStdString(),
            "cbxP80Change on Tag=80 server=:8416|cbxP80Change off Tag=80 server=:8416");
  EXPECT_FALSE(QFile::exists(F_Utama.KMod->jtwMod->settingsPath())) << "the close box saved nothing";
  qunsetenv("TEMP");
}

}  // namespace
}  // namespace console
