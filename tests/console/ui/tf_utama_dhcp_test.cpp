// The main window's DHCP and network boot controls: the four states driven through btnDHCP and
// btnPXE, the start-up switches, closing, and the PXE labels fed by real window and IPC messages.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "console/core/dhcp_control.h"
#include "console/core/ipc_server.h"
#include "console/core/kmod.h"
#include "console/ui/tf_dhcp.h"
#include "console/ui/tf_utama.h"
#include "tests/console/support/event_pump.h"
#include "tests/console/support/fake_server_process.h"
#include "tests/console/support/scripted_prompter.h"
#include "tests/console/ui/recording_window.h"
#include "tests/support/desktop.h"

namespace {

using console::testing::FakeChild;
using console::testing::pumpEventsUntil;
using console::testing::ScriptedPrompter;

// The real window with stand-in children, a fixed local address list, and no real waits or
// program kills.
class DhcpWindow : public console::TF_Utama {
 public:
  DhcpWindow(ScriptedPrompter& prompter, FakeChild& dhcp, FakeChild& tftp, const QStringList& arguments = {})
      : TF_Utama(prompter, settingsWith(dhcp, tftp, arguments)) {
    dhcpControl().sleepMs = [](int) {};
    dhcpControl().killTask = [this](const QString& name) { killed << name; };
  }
  QString getLocalIPList() override { return QStringLiteral("192.168.16.1\r\n10.0.0.2"); }
  QStringList killed;

 private:
  static Settings settingsWith(FakeChild& dhcp, FakeChild& tftp, const QStringList& arguments) {
    Settings settings = console::testing::isolatedSettings(arguments);
    settings.prcDHCP = &dhcp;
    settings.prcTFTP = &tftp;
    return settings;
  }
};

class MainWindowDhcp : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    qputenv("TEMP", temp.path().toUtf8());
    qunsetenv("XDG_RUNTIME_DIR");  // the window's run folder below TEMP, where runFile finds it
    testsupport::useOwnDesktop();
  }
  void TearDown() override { qunsetenv("TEMP"); }

  // The operator's settings: the server 192.168.16.1 in 192.168.16.0/24, checked.
  static void chooseServer(DhcpWindow& window) {
    window.F_DHCP->setIPList(window.getLocalIPList());
    window.F_DHCP->cbServer()->setCurrentIndex(0);
    window.F_DHCP->cbServerChange();
    ASSERT_EQ(window.F_DHCP->validate(), "");
  }
  static QPushButton* button(DhcpWindow& window, const char* name) { return window.findChild<QPushButton*>(name); }
  static QString label(DhcpWindow& window, const char* name) { return window.findChild<QLabel*>(name)->text(); }

  // btnDHCP and btnPXE as "caption/Tag/enabled", then "set" when btnSetDHCP is enabled: the
  // captions and enabled flags as shown, the Tags from the console state.
  static std::string state(DhcpWindow& window) {
    const console::DhcpButtons& kept = window.state().dhcpButtons;
    auto one = [&](const char* name, const console::ButtonState& keptButton) {
      QPushButton* b = button(window, name);
      EXPECT_EQ(b->text(), keptButton.caption) << name;
      EXPECT_EQ(b->isEnabled(), keptButton.enabled) << name;
      return b->text().toStdString() + "/" + std::to_string(keptButton.tag) + (b->isEnabled() ? "/on" : "/off");
    };
    EXPECT_EQ(button(window, "btnSetDHCP")->isEnabled(), kept.btnSetDHCPEnabled);
    return one("btnDHCP", kept.btnDHCP) + " " + one("btnPXE", kept.btnPXE) +
           (button(window, "btnSetDHCP")->isEnabled() ? " set" : " noset");
  }
  // A file of the window's run folder (the one folder ovl4_quill-* below TEMP).
  QString runFile(const QString& name) {
    const QStringList folders = QDir(temp.path()).entryList({"ovl4_quill-*"}, QDir::Dirs);
    return folders.size() == 1 ? temp.filePath(folders[0] + "/" + name) : QString("(no run folder)");
  }
  int iniLines() {
    QFile file(runFile("ovl_dhcp.ini"));
    return file.open(QIODevice::ReadOnly) ? static_cast<int>(file.readAll().count("\r\n")) : 0;
  }

  QTemporaryDir temp;
  ScriptedPrompter prompter;
  FakeChild dhcp, tftp;
};

TEST_F(MainWindowDhcp, FourStatesThroughBothButtons) {
  DhcpWindow window(prompter, dhcp, tftp);
  window.show();
  EXPECT_EQ(state(window), "Aktifkan/0/off Aktifkan/0/off set");  // locked until the settings are checked
  chooseServer(window);

  const std::string off = "Aktifkan/0/on Aktifkan/0/on set";
  const std::string dhcpOnly = "Nonaktifkan/1/on Aktifkan/0/on noset";
  const std::string boot = "Nonaktifkan/1/on Nonaktifkan/1/on noset";
  const std::string bootNoDhcp = "Aktifkan/0/on Nonaktifkan/1/on set";
  struct Step {
    const char* click;
    std::string state;
    bool dhcpRuns, tftpRuns;
    int iniLines;  // 0: no INI beside the program
    int boxes;     // boxes shown so far
  };
  const Step steps[] = {
      {"btnDHCP", dhcpOnly, true, false, 8, 0},    {"btnPXE", boot, true, true, 11, 0},
      {"btnDHCP", bootNoDhcp, false, true, 0, 0},  {"btnDHCP", boot, true, true, 11, 0},
      {"btnPXE", off, false, false, 0, 1},         {"btnPXE", boot, true, true, 11, 1},
      {"btnDHCP", bootNoDhcp, false, true, 0, 1},  {"btnPXE", off, false, false, 0, 1},
      {"btnDHCP", dhcpOnly, true, false, 8, 1},    {"btnDHCP", off, false, false, 0, 1},
  };
  std::string path = "Off";
  for (const Step& step : steps) {
    path += std::string(" > ") + step.click;
    SCOPED_TRACE(path);
    button(window, step.click)->click();
    EXPECT_EQ(state(window), step.state);
    EXPECT_EQ(dhcp.alive, step.dhcpRuns);
    EXPECT_EQ(tftp.alive, step.tftpRuns);
    EXPECT_EQ(iniLines(), step.iniLines);
    EXPECT_EQ(QFile::exists(runFile("ovl_dhcp.exe")), step.dhcpRuns);
    EXPECT_EQ(static_cast<int>(prompter.asked.size()), step.boxes);
  }
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].caption, "Server PXE");
  EXPECT_EQ(prompter.asked[0].text,
            "Server DHCP juga turut dinonaktifkan. Aktifkan kembali server DHCP jika Anda ingin menggunakannya");
  EXPECT_EQ(prompter.asked[0].buttons, console::PromptButtons::Ok);

  // The children as the window started them: the DHCP program from the carried resource with
  // "-v", the boot file server from the console folder with this window's handle.
  EXPECT_EQ(dhcp.program, runFile("ovl_dhcp.exe"));
  EXPECT_EQ(dhcp.arguments, QStringList{"-v"});
  EXPECT_EQ(tftp.program, window.KMod->consoleFolder() + "ovl_tftpd.exe");
  EXPECT_EQ(tftp.arguments, QStringList{QString::number(window.mainWindowHandle())});
  EXPECT_NE(window.mainWindowHandle(), 0u);
  EXPECT_TRUE(window.killed.contains("ovl_tftpd.exe"));
  EXPECT_TRUE(window.killed.contains("ovl_dhcp.exe"));
}

// The dialog's values at each start: a /26 chosen after a /24 run shows in the next INI.
TEST_F(MainWindowDhcp, EachStartWritesTheDialogsCurrentValues) {
  DhcpWindow window(prompter, dhcp, tftp);
  chooseServer(window);
  window.F_DHCP->edNetwork()->setText("192.168.16.0");
  window.F_DHCP->edCIDR()->setText("26");
  ASSERT_EQ(window.F_DHCP->validate(), "");
  button(window, "btnPXE")->click();
  QFile ini(runFile("ovl_dhcp.ini"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_EQ(ini.readAll(),
            "[LISTEN_ON]\r\n192.168.16.1\r\n[LOGGING]\r\nLogLevel=None\r\n[RANGE_SET]\r\n"
            "DHCPRange=192.168.16.0-192.168.16.62\r\nSubnetMask=255.255.255.192\r\nAddressTime=360\r\n"
            "NextServer=192.168.16.1\r\nTFTPServerName=192.168.16.1\r\nBootFileOption=pxelinux.0\r\n");
  // The program file is the carried DHCP launcher, runnable.
  QFile program(runFile("ovl_dhcp.exe"));
  ASSERT_TRUE(program.open(QIODevice::ReadOnly));
  EXPECT_TRUE(program.read(4) == "\x7f" "ELF");
  EXPECT_TRUE(program.permissions() & QFileDevice::ExeOwner);
}

// The chosen server vanished from a later address list: network boot shows the box and leaves
// both buttons locked until the settings are checked again.
TEST_F(MainWindowDhcp, NetworkBootWithoutServerShowsBoxAndLocksBothButtons) {
  DhcpWindow window(prompter, dhcp, tftp);
  chooseServer(window);
  window.F_DHCP->setIPList("10.0.0.9");
  button(window, "btnPXE")->click();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].caption, "Server PXE");
  EXPECT_EQ(prompter.asked[0].text, "Anda harus melakukan pengaturan server DHCP terlebih dahulu");
  EXPECT_EQ(prompter.asked[0].icon, console::PromptIcon::Information);
  EXPECT_EQ(prompter.asked[0].buttons, console::PromptButtons::Cancel);
  EXPECT_EQ(state(window), "Aktifkan/0/off Aktifkan/0/off set");
  EXPECT_EQ(tftp.starts, 0);
  chooseServer(window);
  EXPECT_EQ(state(window), "Aktifkan/0/on Aktifkan/0/on set");
}

// A boot file server that cannot start: a box with the reason, and the buttons keep their
// captions and stay locked, unless the DHCP server had to be stopped first: that step stays
// done and unlocks them.
TEST_F(MainWindowDhcp, FailedStartShowsTheReasonAndLeavesTheButtonsAsTheFailedStepDid) {
  struct Case {
    bool dhcpFirst;
    std::string state;
  };
  for (const Case& c : {Case{false, "Aktifkan/0/off Aktifkan/0/off set"}, Case{true, "Aktifkan/0/on Aktifkan/0/on set"}}) {
    SCOPED_TRACE(c.dhcpFirst ? "from DHCP" : "from Off");
    ScriptedPrompter boxes;
    FakeChild dhcpChild, tftpChild;
    DhcpWindow window(boxes, dhcpChild, tftpChild);
    chooseServer(window);
    if (c.dhcpFirst) button(window, "btnDHCP")->click();
    tftpChild.failStart = true;
    button(window, "btnPXE")->click();
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "cannot start");
    EXPECT_EQ(boxes.asked[0].icon, console::PromptIcon::Error);
    EXPECT_EQ(state(window), c.state);
    EXPECT_FALSE(dhcpChild.alive);
  }
}

TEST_F(MainWindowDhcp, StartupSwitchesStartNetworkBoot) {
  DhcpWindow window(prompter, dhcp, tftp, {"--dhcp", "192.168.16.1", "192.168.16.0", "24", "--pxe"});
  pumpEventsUntil([&] { return !window.KMod->tmrInit.isActive(); }, 5000);
  EXPECT_EQ(state(window), "Nonaktifkan/1/on Nonaktifkan/1/on noset");
  EXPECT_EQ(iniLines(), 11);
  EXPECT_TRUE(prompter.asked.empty());
}

// A DHCP start that fails at a start-up switch ends the start-up run: the error box, and the
// web executor switch after it is not applied (no site configuration request, no web server).
TEST_F(MainWindowDhcp, StartupErrorEndsTheRunBeforeTheWebExecutor) {
  QTcpServer siteServer;  // a connection here would be the site configuration request
  ASSERT_TRUE(siteServer.listen(QHostAddress::LocalHost, 0));
  QTcpServer webPort;  // a free port for --jtweb, released before the console may take it
  ASSERT_TRUE(webPort.listen(QHostAddress::LocalHost, 0));
  const QString port = QString::number(webPort.serverPort());
  webPort.close();
  DhcpWindow window(prompter, dhcp, tftp,
                    {"--server", "127.0.0.1", "--port", QString::number(siteServer.serverPort()), "--dhcp",
                     "192.168.16.1", "--jtweb", port});
  // The DHCP server's INI cannot be written: a folder stands in its place.
  QString ini = window.dhcpExe();
  ini.replace(ini.lastIndexOf(".exe"), 4, ".ini");
  ASSERT_TRUE(QDir().mkpath(ini));
  window.KMod->tmrInitTimer();

  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].caption, "Ovela Quill");
  EXPECT_TRUE(prompter.asked[0].text.contains("ovl_dhcp.ini")) << prompter.asked[0].text.toStdString();
  EXPECT_EQ(prompter.asked[0].icon, console::PromptIcon::Error);
  EXPECT_FALSE(dhcp.alive);
  EXPECT_EQ(window.KMod->state().serverIP, "127.0.0.1");  // --server comes before --dhcp, --port after it
  EXPECT_EQ(window.KMod->state().serverPort, "8416");
  auto* cbxP80 = window.findChild<QCheckBox*>("cbxP80");
  EXPECT_FALSE(cbxP80->isChecked());
  EXPECT_EQ(window.state().webExecutor.port, 80);
  EXPECT_FALSE(siteServer.waitForNewConnection(500)) << "the site configuration was requested";
  EXPECT_FALSE(QFile::exists(window.KMod->consoleFolder() + "jtweb/tmp/jtsignal/srv.conf"));
}

// Closing stops the DHCP server first and the boot file server second, without a box, and
// removes the program and its INI.
TEST_F(MainWindowDhcp, ClosingStopsBothServersWithoutABox) {
  DhcpWindow window(prompter, dhcp, tftp);
  window.show();
  chooseServer(window);
  button(window, "btnPXE")->click();
  ASSERT_TRUE(dhcp.alive && tftp.alive);
  EXPECT_TRUE(window.close());
  EXPECT_EQ(dhcp.terminations, 1);
  EXPECT_EQ(tftp.terminations, 1);
  EXPECT_FALSE(dhcp.alive || tftp.alive);
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_FALSE(QFile::exists(runFile("ovl_dhcp.exe")));
  EXPECT_FALSE(QFile::exists(runFile("ovl_dhcp.ini")));
}

// Real boot status messages to the window's endpoint and real IPC texts: the labels count, the
// sender's blocking send returns only after they changed, and other data numbers and texts
// change nothing.
TEST_F(MainWindowDhcp, BootLabelsFromWindowAndIpcMessages) {
  DhcpWindow window(prompter, dhcp, tftp);
  auto labels = [&] {
    return (label(window, "lblPXEOK") + " " + label(window, "lblPXEErr") + " " + label(window, "lblPXEPing"))
        .toStdString();
  };
  struct WindowCase {
    quint64 dataNumber;
    const char* data;
    std::string labels;
  };
  const WindowCase statusCases[] = {
      {200, "1192.168.16.50", "1 --- 192.168.16.50"},
      {200, "2192.168.16.51", "1 1 192.168.16.51"},
      {201, "1192.168.16.52", "1 1 192.168.16.51"},
      {200, "", "1 2 "},
  };
  for (const WindowCase& c : statusCases) {
    SCOPED_TRACE(std::to_string(c.dataNumber) + " " + c.data);
    std::atomic<bool> done{false};
    std::string seenAfterSend;
    bool sent = false;
    std::thread sender([&] {
      sent = platform::winmsg::sendCopyData(window.mainWindowHandle(), 0, c.dataNumber, c.data);
      done = true;
    });
    pumpEventsUntil([&] { return done.load(); }, 5000);
    sender.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(labels(), c.labels);  // already shown when the send returned
  }

  const QString ipcName = console::testing::isolatedSettings().ipcServerName;
  struct IpcCase {
    const char* text;
    std::string labels;
  };
  const IpcCase ipcCases[] = {
      {"TFTPD2", "2 2 "}, {"TFTPD2", "3 2 "}, {"TFTPD1", "3 3 "},
      {"TFTPD0abc", "3 3 abc"}, {"TFTPD3", "3 3 abc"}, {"tftpd2", "3 3 abc"},
  };
  for (const IpcCase& c : ipcCases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(console::sendIpcMessage(c.text, ipcName));
    const std::string before = labels();
    pumpEventsUntil([&] { return labels() != before; }, c.labels == before ? 300 : 5000);
    EXPECT_EQ(labels(), c.labels);
  }
}

}  // namespace
