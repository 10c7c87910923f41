// The main window: design-time states, the debug switch and the debug log, closing, the agent
// query, and the routes of window and IPC messages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <thread>

#include "console/core/ipc_server.h"
#include "console/core/kmod.h"
#include "console/core/run_folder.h"
#include "console/core/version.h"
#include "tests/console/support/debug_viewer.h"
#include "tests/console/support/event_pump.h"
#include "tests/console/ui/recording_window.h"
#include "tests/support/desktop.h"

namespace {

using console::testing::pumpEvents;
using console::testing::pumpEventsUntil;
using console::testing::RecordingWindow;
using console::testing::ScriptedPrompter;
using console::testing::viewerLines;
using platform::winmsg::CopyData;

// Each test process has its own desktop, so viewer windows of parallel tests do not meet.
class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::useOwnDesktop();
  }
  // The scripted prompter records every box the window asks for in asked and returns answers
  // queued with answerNext; a test that expects no box checks that asked stays empty.
  ScriptedPrompter prompter;
};

TEST_F(MainWindow, DesignTimeStatesAfterStartUp) {
  RecordingWindow window(prompter, console::testing::isolatedSettings());
  EXPECT_EQ(window.windowTitle(), "Ovela Quill " + console::programVersion());
  // The version string is pinned here, so a change of the program version needs this expectation
  // changed too.
  EXPECT_EQ(console::programVersion(), "4.1.3.5");
  EXPECT_FALSE(window.findChild<QPushButton*>("btnDHCP")->isEnabled());
  EXPECT_FALSE(window.findChild<QPushButton*>("btnPXE")->isEnabled());
  // The web executor port starts at 80 while cbxP80 is unchecked.
  EXPECT_EQ(window.state().webExecutor.port, 80);
  EXPECT_FALSE(window.findChild<QCheckBox*>("cbxP80")->isChecked());
  // The debug box stays hidden until the third right-button release on the menu, as a test below
  // shows.
  EXPECT_TRUE(window.findChild<QCheckBox*>("cbxDebug")->isHidden());
  EXPECT_EQ(window.findChild<QStackedWidget*>("pgControl")->currentIndex(), 0);
  EXPECT_EQ(window.findChild<QLabel*>("lblVBox")->text(), "---");
  EXPECT_EQ(window.findChild<QLabel*>("lblSpace")->text(), "---");
  // With the isolated settings the VirtualBox and disk space tiles keep their placeholder, while
  // the OS and RAM tiles are filled in during start-up.
  EXPECT_NE(window.findChild<QLabel*>("lblOS")->text(), "---");
  EXPECT_NE(window.findChild<QLabel*>("lblRAM")->text(), "---");
  EXPECT_TRUE(window.findChild<QTextBrowser*>("ackBox")->toPlainText().contains("lighttpd"));
  EXPECT_TRUE(window.dhcpExe().endsWith("/ovl_dhcp.exe"));
  EXPECT_NE(window.mainWindowHandle(), 0u);
  EXPECT_TRUE(window.ipcActive());
  // The KMod init timer is still running once the constructor returns.
  EXPECT_TRUE(window.KMod->tmrInit.isActive());
  EXPECT_TRUE(window.findChild<QWidget*>("shpWhite")->parentWidget() ==
              window.findChild<QStackedWidget*>("pgControl")->widget(0));
  // Start-up shows no box.
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(MainWindow, ButtonsOpenTheMonitorAndTheDhcpDialogWithFreshAddresses) {
  RecordingWindow window(prompter, console::testing::isolatedSettings());
  QWidget monitor;
  // The monitor button shows whatever window is set here, so a plain widget stands in for it.
  window.setMonitorWindow(&monitor);
  window.findChild<QPushButton*>("btnJtMon")->click();
  EXPECT_TRUE(monitor.isVisible());

  // A fixed list replaces the agent query; its two lines, split at CRLF, should become two items
  // of the DHCP dialog's server list.
  window.fixedLocalList = QStringLiteral("192.168.1.10\r\n10.0.0.2");
  bool wasModal = false;
  // The dialog is modal, so click() returns only after the dialog closes; a zero-time single shot
  // queued first runs inside the dialog's own event loop, where it records that the dialog is
  // shown modal and rejects it.
  QTimer::singleShot(0, [&] {
    wasModal = window.F_DHCP->isVisible() && window.F_DHCP->isModal();
    window.F_DHCP->reject();
  });
  window.findChild<QPushButton*>("btnSetDHCP")->click();
  EXPECT_TRUE(wasModal);
  // The dialog object outlives its reject, so its server list can still be read.
  auto* server = window.F_DHCP->cbServer();
  ASSERT_EQ(server->count(), 2);
  EXPECT_EQ(server->itemText(0), "192.168.1.10");
  EXPECT_EQ(server->itemText(1), "10.0.0.2");
}

// The three dialogs open centred on the main window, the web server settings dialog too,
// although its owner is the auto-relay dialog.
TEST_F(MainWindow, DialogsOpenCentredOnTheMainWindow) {
  RecordingWindow window(prompter, console::testing::isolatedSettings());
  window.move(40, 30);
  window.show();
  window.fixedLocalList = QStringLiteral("192.168.1.10");
  QStringList seen;
  auto centred = [&](QWidget* dialog) {
    // A distance of at most one pixel between the two centres counts as centred, which allows for
    // integer rounding when a size is halved.
    const QPoint offset = dialog->geometry().center() - window.geometry().center();
    seen << dialog->objectName() + (offset.manhattanLength() <= 1 ? " centred" : " off by " +
                                    QString::number(offset.x()) + "," + QString::number(offset.y()));
  };
  // Queued before the click, this shot runs inside the DHCP dialog's modal loop.
  QTimer::singleShot(0, [&] {
    centred(window.F_DHCP);
    window.F_DHCP->reject();
  });
  window.findChild<QPushButton*>("btnSetDHCP")->click();
  // This shot runs inside the auto-relay dialog's loop. It queues the inner shot before clicking
  // sbConf, so the inner shot runs inside the settings dialog's loop. There it closes the settings
  // dialog and queues the close of the auto-relay dialog, which then runs once control is back in
  // that dialog's loop.
  QTimer::singleShot(0, [&] {
    QWidget* autoP = QApplication::activeModalWidget();
    centred(autoP);
    QTimer::singleShot(0, [&] {
      centred(QApplication::activeModalWidget());
      QApplication::activeModalWidget()->close();
      QTimer::singleShot(0, autoP, &QWidget::close);
    });
    autoP->findChild<QAbstractButton*>("sbConf")->click();
  });
  window.findChild<QPushButton*>("btnSetAutoP")->click();
  // The list order also proves that the dialogs opened in the order DHCP, auto relay, web server
  // settings.
  EXPECT_EQ(seen, QStringList({"F_DHCP centred", "F_AutoP centred", "F_ConfJTW centred"}));
}

// The auto-relay dialog's address goes into the console state, and the window shows what the
// state then says of cbxAutoP (unlocked, not switched on).
TEST_F(MainWindow, AutoRelayAddressGoesIntoTheState) {
  RecordingWindow window(prompter, console::testing::isolatedSettings());
  window.show();
  window.fixedLocalList = QStringLiteral("192.168.1.10\r\n10.0.0.7");
  auto* cbxAutoP = window.findChild<QCheckBox*>("cbxAutoP");
  // The state and the box are both locked first, so the expectations below can only pass if saving
  // the dialog unlocks them.
  window.state().autoP.cbxAutoPEnabled = false;
  cbxAutoP->setEnabled(false);
  QTimer::singleShot(0, [&] {
    QWidget* autoP = QApplication::activeModalWidget();
    ASSERT_TRUE(autoP);
    // Index 1 picks the second address of the fixed list, 10.0.0.7.
    autoP->findChild<QComboBox*>("cbServerIP")->setCurrentIndex(1);
    // Saving closes the dialog, so the click on btnSetAutoP below returns.
    autoP->findChild<QAbstractButton*>("sbSimpan")->click();
  });
  window.findChild<QPushButton*>("btnSetAutoP")->click();
  EXPECT_EQ(window.state().serverIP, "10.0.0.7");
  EXPECT_TRUE(window.state().autoP.cbxAutoPEnabled);
  EXPECT_TRUE(cbxAutoP->isEnabled());
  EXPECT_FALSE(cbxAutoP->isChecked());
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(MainWindow, ThirdRightReleaseOnTheMenuShowsTheDebugBox) {
  RecordingWindow window(prompter, console::testing::isolatedSettings());
  auto* menu = window.findChild<QComboBox*>("cbMenu");
  auto* debug = window.findChild<QCheckBox*>("cbxDebug");
  // Only right-button releases are counted: of these five releases, two are right ones, so the
  // count is 2 and the box stays hidden.
  QTest::mouseRelease(menu, Qt::RightButton);
  QTest::mouseRelease(menu, Qt::LeftButton);
  QTest::mouseRelease(menu, Qt::RightButton);
  QTest::mouseRelease(menu, Qt::LeftButton);
  QTest::mouseRelease(menu, Qt::MiddleButton);
  EXPECT_TRUE(debug->isHidden());
  EXPECT_EQ(window.state().debug.rightClicks, 2);
  // The third right release shows the box.
  QTest::mouseRelease(menu, Qt::RightButton);
  EXPECT_FALSE(debug->isHidden());
  QTest::mouseRelease(menu, Qt::RightButton);
  EXPECT_EQ(window.state().debug.rightClicks, 3);  // no longer counted once shown
  EXPECT_FALSE(debug->isHidden());
}

TEST_F(MainWindow, DebugLinesOnlyWhileTheDebugBoxIsChecked) {
  auto settings = console::testing::isolatedSettings();
  // The viewer's thread may be scheduled late on a loaded machine; the short wait of a real
  // console is tested below.
  settings.debugViewerWaitMs = 30000;
  RecordingWindow window(prompter, settings);
  auto* debug = window.findChild<QCheckBox*>("cbxDebug");
  // With the box unchecked, no line reaches the test viewer.
  const auto off = viewerLines(200, [&] { window.sendDebug("Quill off line"); });
  EXPECT_TRUE(off.empty());

  debug->setChecked(true);
  const auto on = viewerLines(300, [&] {
    window.sendDebug("Quill on line");
    // Both lines arrive in the order they were sent.
    window.KMod->doLog("Quill through KMod");  // the shared helpers' lines take the same road
  });
  ASSERT_EQ(on.size(), 2u);
  EXPECT_EQ(on[0].data, std::string("Quill on line") + '\0');  // no run id in front
  // wParam carries the main window's handle as the sender.
  EXPECT_EQ(on[0].wParam, window.mainWindowHandle());
  EXPECT_EQ(on[1].data, std::string("Quill through KMod") + '\0');
}

// A viewer that exists but never takes the line: the send fails after its short wait, the
// caption says so, and later lines are not sent at all.
TEST_F(MainWindow, FailedDebugSendShowsInTheCaption) {
  RecordingWindow window(prompter, console::testing::isolatedSettings());
  window.findChild<QCheckBox*>("cbxDebug")->setChecked(true);
  // A window with the viewer's class and name that never takes the line.
  auto deafViewer = platform::winmsg::Window::createNamed("TF_VorDebugger", "VorDebugger");
  QElapsedTimer clock;
  clock.start();
  window.sendDebug("Quill lost line");
  // The first send gives up after its wait, in well under 2000 ms.
  EXPECT_LT(clock.elapsed(), 2000);
  clock.restart();
  window.sendDebug("Quill not sent");
  // After one failed send the next line is not sent at all, so it returns sooner than a full
  // viewer wait.
  EXPECT_LT(clock.elapsed(), console::DebugSender::kViewerWaitMs);
  pumpEvents(50);
  EXPECT_TRUE(window.windowTitle().startsWith("Debugger Exception @")) << window.windowTitle().toStdString();
  // The length matches "@" followed by a 19-character stamp in the dd/MM/yyyy HH:mm:ss form.
  EXPECT_EQ(window.windowTitle().size(), QString("Debugger Exception @dd/MM/yyyy HH:mm:ss").size());
}

TEST_F(MainWindow, CloseSequences) {
  struct Case {
    const char* name;
    bool webOn;
    std::vector<console::PromptAnswer> answers;
    bool closes;
    size_t boxes;
    QStringList calls;
  };
  using A = console::PromptAnswer;
  // Each case gives the web executor's state, the answers queued for the boxes, whether the close
  // goes through, how many boxes are asked and the calls recorded. With the web executor off the
  // window closes without a box. Answering No keeps it open after one box. Answering Yes switches
  // cbxP80 off with Tag 80 and brings a second box; the window closes whatever that second answer
  // is.
  const Case cases[] = {
      {"web executor off", false, {}, true, 0, {}},
      {"on, No", true, {A::No}, false, 1, {}},
      {"on, Yes then Yes", true, {A::Yes, A::Yes}, true, 2, {"cbxP80Change off Tag=80 server=:8416"}},
      {"on, Yes then No", true, {A::Yes, A::No}, true, 2, {"cbxP80Change off Tag=80 server=:8416"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPrompter boxes;
    RecordingWindow window(boxes, console::testing::isolatedSettings());
    // Makes the recorded web executor stop ask a box of its own, which is the second box in the
    // Yes cases.
    window.webExecutorAsksOnStop = true;
    window.show();
    if (c.webOn) window.findChild<QCheckBox*>("cbxP80")->setChecked(true);
    // The calls made by checking cbxP80 are cleared, so only the close's calls are compared.
    window.calls.clear();
    // Answers are queued in the order the boxes will ask.
    for (A answer : c.answers) boxes.answerNext(answer);
    EXPECT_EQ(window.close(), c.closes);
    EXPECT_EQ(window.calls, c.calls);
    ASSERT_EQ(boxes.asked.size(), c.boxes);
    if (c.boxes > 0) {
      EXPECT_EQ(boxes.asked[0].caption, "Ovela Quill");
      EXPECT_EQ(boxes.asked[0].text,
                "Pelaksana Web sedang aktif, Anda yakin ingin menutup Ovela Quill?");
      EXPECT_EQ(boxes.asked[0].icon, console::PromptIcon::Question);
      EXPECT_EQ(boxes.asked[0].buttons, console::PromptButtons::YesNo);
    }
    // The IPC server stays active only when the close was refused.
    EXPECT_EQ(window.ipcActive(), !c.closes);
    if (!c.closes) {
      EXPECT_TRUE(window.findChild<QCheckBox*>("cbxP80")->isChecked());
    }
  }
}

TEST_F(MainWindow, ClosingStopsResponderDhcpAndBootServerWithoutBoxes) {
  RecordingWindow window(prompter, console::testing::isolatedSettings());
  window.show();
  window.findChild<QCheckBox*>("cbxAutoP")->setChecked(true);
  // A tag of 1 on each button makes the close turn DHCP and PXE off; together with the checked
  // auto-relay box this gives three calls, in that order, and no box.
  window.state().dhcpButtons.btnDHCP.tag = 1;
  window.state().dhcpButtons.btnPXE.tag = 1;
  window.calls.clear();
  EXPECT_TRUE(window.close());
  ASSERT_EQ(window.calls.size(), 3);
  EXPECT_TRUE(window.calls[0].startsWith("cbxAutoPChange off"));
  EXPECT_TRUE(window.calls[1].startsWith("btnDHCPClick"));
  EXPECT_TRUE(window.calls[2].startsWith("btnPXEClick"));
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(MainWindow, LocalAddressesFromTheCarriedAgent) {
  QTemporaryDir temp;
  // TEMP points to an empty temporary folder, so the test can check that no copy of the agent is
  // left there.
  qputenv("TEMP", temp.path().toUtf8());
  RecordingWindow window(prompter, console::testing::isolatedSettings());
  const QString list = window.getLocalIPList();

  QProcess agent;  // the same program as staged, run directly
  agent.start(QStringLiteral(OVL_STAGE_DIR "/ovl_agent.exe"), {"ip"});
  ASSERT_TRUE(agent.waitForFinished(5000));
  // The window's list must equal the agent's own output with the surrounding white space trimmed.
  EXPECT_EQ(list, QString::fromUtf8(agent.readAllStandardOutput()).trimmed());
  EXPECT_FALSE(QFile::exists(window.KMod->runFolder().path() + "ovl_agent.exe"));  // deleted after the run
  // QDir::System is passed so that a copy carrying the system attribute is found too.
  EXPECT_TRUE(QDir(temp.path()).entryList({"ovl_agent.exe"}, QDir::AllEntries | QDir::System).isEmpty());
  qunsetenv("TEMP");
}

TEST_F(MainWindow, AgentThatCannotBeWrittenGivesEmptyListAndADebugLine) {
  auto settings = console::testing::isolatedSettings();
  settings.debugViewerWaitMs = 30000;  // the viewer's thread may be scheduled late
  RecordingWindow window(prompter, settings);
  window.findChild<QCheckBox*>("cbxDebug")->setChecked(true);
  // Without the run folder the agent cannot be written, so the query should fail.
  ASSERT_TRUE(QDir(window.KMod->runFolder().path()).removeRecursively());
  // A non-empty starting value proves that the call itself returned the empty string.
  QString list = "unset";
  const auto lines = viewerLines(300, [&] { list = window.getLocalIPList(); });
  EXPECT_EQ(list, "");
  ASSERT_EQ(lines.size(), 1u);
  // rfind with position 0 is a starts-with test: the line must begin with this prefix.
  EXPECT_EQ(lines[0].data.rfind("Quill getLocalIPList Exception: ", 0), 0u) << lines[0].data;
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(MainWindow, SaveResourceWritesTheWholeResourceOrRaises) {
  RecordingWindow window(prompter, console::testing::isolatedSettings());
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  buffer.write("head");
  // The resource is appended after the bytes already in the device, so "head" stays in front.
  EXPECT_TRUE(window.saveResource("htmlAck", buffer));
  EXPECT_TRUE(buffer.data().startsWith("head<html>"));
  const qint64 size = buffer.size();
  // An unknown resource throws, and the unchanged size shows that it wrote nothing.
  EXPECT_THROW(window.saveResource("win32missing", buffer), std::exception);
  EXPECT_EQ(buffer.size(), size);
}

TEST_F(MainWindow, WindowAndIpcMessagesReachTheirHandlers) {
  RecordingWindow window(prompter, console::testing::isolatedSettings());
  std::atomic<bool> sent{false};
  // The copy-data send waits until the window's thread has handled the message, so it runs on
  // another thread while this thread pumps events.
  std::thread sender([&] { sent = platform::winmsg::sendCopyData(window.mainWindowHandle(), 0, 200, "1192.168.1.50"); });
  pumpEventsUntil([&] { return sent.load(); }, 5000);
  sender.join();
  EXPECT_TRUE(sent);
  EXPECT_TRUE(console::sendIpcMessage("TFTPD2", console::testing::isolatedSettings().ipcServerName));
  // Pumping lets the IPC message reach its handler; the order of the calls is then fixed.
  pumpEvents(300);
  EXPECT_EQ(window.calls, (QStringList{"utamaWndProc 200 1192.168.1.50", "srvIPCMessage TFTPD2"}));
}

}  // namespace
