// The console's windows on a real X display with a window manager, driven as an operator drives
// them: real mouse clicks and key presses (xdotool) on the main window, the DHCP settings dialog,
// the auto-relay dialog, the web server settings dialog and the monitor; typing into every edit
// field, each dialog closed by Esc and by its title bar's close box, the DHCP dialog left without
// a usable local address, the monitor brought forward and closed, and the main window's close
// with its question. Every click and key waits until its window is the active one, and every
// step until the last one's effect shows, so a loaded machine only makes it slower. Pictures of
// the whole screen go to build/test-output/console/.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>

#include "console/core/jtw_mod.h"
#include "console/ui/message_box_prompter.h"
#include "console/ui/tf_mon80.h"
#include "tests/console/display/display_operator.h"
#include "tests/console/display/display_server.h"
#include "tests/console/display/window_facts.h"
#include "tests/console/support/fake_slot_table.h"
#include "tests/console/support/text_fit.h"
#include "tests/console/ui/recording_window.h"

namespace console {
namespace {

using testing::onGui;
using testing::shownWithFrame;

QWidget* modal() { return QApplication::activeModalWidget(); }
// Empty when the frames' middles of a dialog and of the main window differ by at most a few
// pixels, else where both frames stand.
QString offCentre(const QWidget* dialog, const QWidget* main) {
  using testing::frameOf;
  using testing::rectText;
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
  testing::Operator hand;
  std::atomic<bool> driven{false};
  std::thread driver([&] {
    auto* main = &F_Utama;
    const testing::WidgetOf mainWindow = [main] { return main; };
    auto child = [main](const char* name) { return [main, name] { return main->findChild<QWidget*>(name); }; };
    auto in = [](const QPointer<QWidget>& window, const char* name) {
      return [&window, name] { return window ? window->findChild<QWidget*>(name) : nullptr; };
    };
    // The open list of a combo box, which takes the keys while it is open.
    auto listOf = [](const testing::WidgetOf& combo) {
      return [combo]() -> QWidget* {
        auto* box = qobject_cast<QComboBox*>(combo());
        return box ? box->view()->window() : nullptr;
      };
    };
    auto listOpen = [](const testing::WidgetOf& list) {
      return [list] { return list() && QApplication::activePopupWidget() == list(); };
    };
    auto modalNamed = [](const char* name) {
      return [name] { return modal() && modal()->objectName() == name && shownWithFrame(modal()); };
    };
    auto script = [&] {
      if (!hand.waitFor("the main window with its title bar", [&] { return shownWithFrame(main); })) return;

      // The management page through the menu: a click opens the list, the keyboard picks from it.
      const testing::WidgetOf menuList = listOf(child("cbMenu"));
      if (!hand.click(child("cbMenu")) || !hand.waitFor("the menu's list open", listOpen(menuList)) ||
          !hand.key(menuList, "Down Return"))
        return;
      if (!hand.waitFor("the management page",
                        [&] { return main->findChild<QStackedWidget*>("pgControl")->currentIndex() == 1; }))
        return;
      if (!hand.click(child("btnJtMon")) || !hand.waitFor("the monitor", [&] { return shownWithFrame(&F_Mon80); }))
        return;

      // The DHCP settings dialog with no usable local address: typing, Simpan's box, then Esc.
      const testing::WidgetOf dhcp = [main] { return main->F_DHCP; };
      if (!hand.click(child("btnSetDHCP")) ||
          !hand.waitFor("the DHCP settings dialog", [&] { return shownWithFrame(main->F_DHCP) && modal() == main->F_DHCP; }))
        return;
      hand.failures << onGui([&] { return offCentre(main->F_DHCP, main); });
      if (!hand.retype([&] { return main->F_DHCP->edNetwork(); }, "10.20.0.0") ||
          !hand.retype([&] { return main->F_DHCP->edCIDR(); }, "16"))
        return;
      cutTexts << onGui([&] { return testing::cutTexts(*main->F_DHCP) + testing::cutTexts(F_Mon80); });
      if (!onGui([] { return testing::saveScreen("display-dhcp.png"); })) hand.failures << "no screen picture";
      if (!hand.click([&] { return main->F_DHCP->findChild<QWidget*>("sbSimpan"); }) ||
          !hand.waitFor("the box that asks for a server",
                        [] { return testing::shownBox() && testing::shownBox()->text() == "Anda harus memilih IP Server"; }))
        return;
      if (!hand.key(testing::shownBox, "Escape") ||
          !hand.waitFor("the DHCP dialog again", [&] { return modal() == main->F_DHCP; }))
        return;
      if (!hand.key(dhcp, "Escape") ||
          !hand.waitFor("the DHCP dialog closed by Esc", [&] { return main->F_DHCP->isHidden(); }))
        return;

      // The auto-relay dialog: relay mode by keyboard, an address typed, then its settings dialog.
      if (!hand.click(child("btnSetAutoP")) || !hand.waitFor("the auto-relay dialog", modalNamed("F_AutoP"))) return;
      autoP = onGui([] { return QPointer<QWidget>(modal()); });
      hand.failures << onGui([&] { return offCentre(autoP, main); });
      const testing::WidgetOf serverList = listOf(in(autoP, "cbServer"));
      if (!hand.click(in(autoP, "cbServer")) || !hand.waitFor("the server kind's list open", listOpen(serverList)) ||
          !hand.key(serverList, "Down Return") ||
          !hand.waitFor("the relay address field", [&] { return autoP->findChild<QWidget*>("edServerIP")->isVisible(); }))
        return;
      if (!hand.retype(in(autoP, "edServerIP"), "10.1.2.3")) return;
      if (!hand.click(in(autoP, "sbConf")) ||
          !hand.waitFor("the web server settings dialog", modalNamed("F_ConfJTW")))
        return;
      conf = onGui([] { return QPointer<QWidget>(modal()); });
      hand.failures << onGui([&] { return offCentre(conf, main); });
      if (!hand.retype(in(conf, "mmConf"), "server.max-connections = 64")) return;
      cutTexts << onGui([&] { return testing::cutTexts(*autoP) + testing::cutTexts(*conf) + testing::cutTexts(*main); });
      if (!onGui([] { return testing::saveScreen("display-operator.png"); })) hand.failures << "no screen picture";

      // The settings dialog by its close box, the auto-relay dialog by Esc, the monitor by its close box.
      if (!hand.clickCloseBox([&] { return conf.data(); }) ||
          !hand.waitFor("the settings dialog closed by its close box", [&] { return conf.isNull() || conf->isHidden(); }))
        return;
      if (!hand.key([&] { return autoP.data(); }, "Escape") ||
          !hand.waitFor("the auto-relay dialog closed by Esc", [&] { return autoP.isNull() || autoP->isHidden(); }))
        return;

      // The other way round: the DHCP dialog and the auto-relay dialog by their close boxes, the
      // web server settings dialog by Esc.
      if (!hand.click(child("btnSetDHCP")) ||
          !hand.waitFor("the DHCP settings dialog again", [&] { return shownWithFrame(main->F_DHCP) && modal() == main->F_DHCP; }))
        return;
      if (!hand.clickCloseBox(dhcp) ||
          !hand.waitFor("the DHCP dialog closed by its close box", [&] { return main->F_DHCP->isHidden(); }))
        return;
      if (!hand.click(child("btnSetAutoP")) || !hand.waitFor("the auto-relay dialog again", modalNamed("F_AutoP")))
        return;
      autoP = onGui([] { return QPointer<QWidget>(modal()); });
      if (!hand.click(in(autoP, "sbConf")) ||
          !hand.waitFor("the web server settings dialog again", modalNamed("F_ConfJTW")))
        return;
      conf = onGui([] { return QPointer<QWidget>(modal()); });
      if (!hand.key([&] { return conf.data(); }, "Escape") ||
          !hand.waitFor("the settings dialog closed by Esc", [&] { return conf.isNull() || conf->isHidden(); }))
        return;
      if (!hand.waitFor("the auto-relay dialog in front", [&] { return modal() == autoP.data(); }) ||
          !hand.clickCloseBox([&] { return autoP.data(); }) ||
          !hand.waitFor("the auto-relay dialog closed by its close box", [&] { return autoP.isNull() || autoP->isHidden(); }))
        return;

      // The monitor went behind the main window: a click on its title bar brings it forward.
      const QPoint monitorTitle = onGui([&] {
        const QRect frame = testing::frameOf(&F_Mon80);
        return frame.topLeft() + QPoint(60, (F_Mon80.geometry().top() - frame.top()) / 2);
      });
      if (!hand.clickAt(monitorTitle) ||
          !hand.waitFor("the monitor in front", [&] { return QApplication::activeWindow() == &F_Mon80; }))
        return;
      if (!hand.clickCloseBox([&] { return &F_Mon80; }) ||
          !hand.waitFor("the monitor closed by its close box", [&] { return F_Mon80.isHidden(); }))
        return;

      // The web executor on, then the main window's close box: No keeps it, Yes closes it.
      if (!hand.click(child("cbxP80")) ||
          !hand.waitFor("the web executor box ticked", [&] { return main->findChild<QCheckBox*>("cbxP80")->isChecked(); }))
        return;
      auto closeQuestion = [] {
        return testing::shownBox() && testing::shownBox()->text().startsWith("Pelaksana Web sedang aktif");
      };
      if (!hand.clickCloseBox(mainWindow) || !hand.waitFor("the close question", closeQuestion) ||
          !hand.click([] { return testing::boxButton(QMessageBox::NoRole); }) ||
          !hand.waitFor("the close question answered No", [&] { return !modal() && main->isVisible(); }))
        return;
      if (!hand.clickCloseBox(mainWindow) || !hand.waitFor("the close question again", closeQuestion) ||
          !hand.click([] { return testing::boxButton(QMessageBox::YesRole); }))
        return;
      if (!hand.waitFor("the web executor's own question",
                        [] { return testing::shownBox() && testing::shownBox()->text() == "Hentikan Pelaksana Web?"; }) ||
          !hand.key(testing::shownBox, "Return"))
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
  // Which windows openbox was asked to activate (what an operator's click on the title bar does):
  // the main window after the monitor took the focus, and any that a loaded machine left behind.
  std::printf("display test: activated through openbox: %s\n",
              hand.activated.isEmpty() ? "none" : hand.activated.join(", ").toUtf8().constData());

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
