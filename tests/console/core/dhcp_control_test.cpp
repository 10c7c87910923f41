// The DHCP and network boot buttons: the INI and program file they write, the children they
// start and stop, and their four states, with fake children and scripted boxes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "console/core/dhcp_control.h"
#include "console/core/dhcp_range.h"
#include "console/core/run_folder.h"
#include "dhcp/ini.h"
#include "tests/console/support/fake_server_process.h"
#include "tests/console/support/scripted_prompter.h"

namespace console {
namespace {

using testing::FakeChild;

const DhcpDialogValues k24{"192.168.16.1", "192.168.16.0", "192.168.16.254", "255.255.255.0"};

class DhcpControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    qputenv("TEMP", temp.path().toUtf8());
    kmod.setConsoleFolder("/opt/console/");
    control.setDhcpProgram([] { return QByteArray("#!/bin/sh\n"); });
    control.setWindowHandle(4711);
    control.killTask = [this](const QString& name) { killed << name; };
    control.sleepMs = [this](int ms) { sleeps << ms; };
    control.setDialogValues(k24);
    control.setServerButtonsEnabled(true);  // a successful check of the settings
  }
  void TearDown() override { qunsetenv("TEMP"); }

  QByteArray ini() {
    QFile file(kmod.runFolder().path() + "ovl_dhcp.ini");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
  }
  // Both buttons as "caption/tag/enabled", then whether the settings button is enabled.
  std::string state() {
    const auto& b = control.buttons();
    auto one = [](const ButtonState& s) {
      return s.caption.toStdString() + "/" + std::to_string(s.tag) + (s.enabled ? "/on" : "/off");
    };
    return one(b.btnDHCP) + " " + one(b.btnPXE) + (b.btnSetDHCPEnabled ? " set" : " noset");
  }

  QTemporaryDir temp;
  TKMod kmod;
  testing::ScriptedPrompter prompter;
  FakeChild dhcp, tftp;
  DhcpControl control{kmod, prompter, dhcp, tftp};
  QStringList killed;
  QList<int> sleeps;
};

// What the buttons write for the dialog's checked values is what the launcher reads back: the
// dialog's server and range, with the boot file server's options exactly when network boot is on.
TEST_F(DhcpControlTest, LauncherReadsBackTheDialogValuesWithAndWithoutNetworkBoot) {
  struct Case {
    const char* server;
    const char* network;
    const char* cidr;
    bool networkBoot;
  } cases[] = {
      {"192.168.16.1", "192.168.16.0", "24", false},
      {"192.168.16.1", "192.168.16.0", "24", true},
      {"192.168.1.70", "192.168.1.64", "26", false},
      {"192.168.1.70", "192.168.1.64", "26", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.server) + "/" + c.cidr + (c.networkBoot ? " network boot" : ""));
    const AddrList range = checkDhcpSettings(c.server, c.network, c.cidr).addrList;
    control.setDialogValues({c.server, range.at(0), range.last(), range.at(2)});
    c.networkBoot ? control.btnPXEClick() : control.btnDHCPClick();

    std::string error;
    const auto read = dhcp::parseIni(ini().toStdString(), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(dhcp::formatIpv4(read->listenAddress), c.server);
    EXPECT_EQ(dhcp::formatIpv4(read->rangeFirst), range.at(0).toStdString());
    EXPECT_EQ(dhcp::formatIpv4(read->rangeLast), range.last().toStdString());
    EXPECT_EQ(dhcp::formatIpv4(read->subnetMask), range.at(2).toStdString());
    EXPECT_EQ(read->nextServer.has_value(), c.networkBoot);
    EXPECT_EQ(read->tftpServerName, c.networkBoot ? c.server : "");
    EXPECT_EQ(read->serviceUser, "");
    c.networkBoot ? control.btnPXEClick() : control.btnDHCPClick();  // back to Off
  }
  // Without a checked range nothing is written.
  control.setDialogValues({"192.168.16.1", {}, {}, {}});
  EXPECT_THROW(control.btnDHCPClick(), std::invalid_argument);
}

TEST_F(DhcpControlTest, OperatorsDhcpUserIsReadFromTheSettingsFile) {
  const QString conf = temp.path() + "/ovl4_quill.conf";
  EXPECT_EQ(dhcpServiceUser(conf), "");  // no file
  QFile file(conf);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[httpd]\nserver.bind = \"127.0.0.1\"\n[dhcp]\nuser = dhcpd\n");
  file.close();
  EXPECT_EQ(dhcpServiceUser(conf), "dhcpd");
}

TEST_F(DhcpControlTest, DhcpStartWritesIniAndRunnableProgramThenStopRemovesThem) {
  control.btnDHCPClick();
  EXPECT_EQ(state(), "Nonaktifkan/1/on Aktifkan/0/on noset");
  EXPECT_EQ(killed, QStringList{"ovl_dhcp.exe"});
  EXPECT_EQ(ini().count("\r\n"), 8);
  const QString folder = kmod.runFolder().path();
  QString exe = folder + "ovl_dhcp.exe";
  EXPECT_EQ(dhcp.program, exe);
  EXPECT_EQ(dhcp.arguments, QStringList{"-v"});
  EXPECT_TRUE(QFileInfo(exe).isExecutable());

  // Files that the server may leave beside itself go too; other files stay.
  for (const char* name : {"ovl_dhcp.htm", "ovl_dhcp.", "ovl_dhcp.log"}) QFile(folder + name).open(QIODevice::WriteOnly);
  control.btnDHCPClick();
  EXPECT_EQ(state(), "Aktifkan/0/on Aktifkan/0/on set");
  EXPECT_EQ(dhcp.terminations, 1);
  EXPECT_EQ(sleeps, QList<int>{500});
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"ovl_dhcp.log"});
}

TEST_F(DhcpControlTest, StopWaitsForAChildThatEndedByItselfWithoutTerminating) {
  control.btnDHCPClick();
  dhcp.alive = false;  // ended unnoticed; the button still says it runs
  EXPECT_EQ(control.buttons().btnDHCP.caption, "Nonaktifkan");
  control.btnDHCPClick();
  EXPECT_EQ(dhcp.terminations, 0);
  EXPECT_EQ(sleeps, QList<int>{500});  // at least one wait
  EXPECT_EQ(state(), "Aktifkan/0/on Aktifkan/0/on set");
}

TEST_F(DhcpControlTest, FourStatesThroughBothButtons) {
  // Off -> DHCP -> Boot (restart with network boot) -> Boot without DHCP -> Boot -> Off (box).
  control.btnDHCPClick();
  EXPECT_EQ(ini().count("\r\n"), 8);
  control.btnPXEClick();
  EXPECT_EQ(state(), "Nonaktifkan/1/on Nonaktifkan/1/on noset");
  EXPECT_EQ(dhcp.starts, 2);
  EXPECT_EQ(dhcp.terminations, 1);
  EXPECT_EQ(ini().count("\r\n"), 11);
  EXPECT_TRUE(ini().contains("NextServer=192.168.16.1\r\nTFTPServerName=192.168.16.1\r\n"));
  EXPECT_EQ(tftp.program, "/opt/console/ovl_tftpd.exe");
  EXPECT_EQ(tftp.arguments, QStringList{"4711"});
  EXPECT_EQ(killed, (QStringList{"ovl_dhcp.exe", "ovl_tftpd.exe", "ovl_dhcp.exe"}));
  EXPECT_TRUE(prompter.asked.empty());

  control.btnDHCPClick();
  EXPECT_EQ(state(), "Aktifkan/0/on Nonaktifkan/1/on set");
  EXPECT_TRUE(tftp.alive);
  control.btnDHCPClick();
  EXPECT_EQ(state(), "Nonaktifkan/1/on Nonaktifkan/1/on noset");
  EXPECT_EQ(ini().count("\r\n"), 11);  // network boot still on

  control.btnPXEClick();
  EXPECT_EQ(state(), "Aktifkan/0/on Aktifkan/0/on set");
  EXPECT_FALSE(dhcp.alive);
  EXPECT_FALSE(tftp.alive);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].caption, "Server PXE");
  EXPECT_TRUE(prompter.asked[0].text.startsWith("Server DHCP juga turut dinonaktifkan"));
  EXPECT_EQ(prompter.asked[0].icon, PromptIcon::Information);
  EXPECT_EQ(prompter.asked[0].buttons, PromptButtons::Ok);
}

TEST_F(DhcpControlTest, NetworkBootStoppedAfterDhcpStoppedShowsNoBox) {
  control.btnPXEClick();  // Off -> Boot
  EXPECT_EQ(state(), "Nonaktifkan/1/on Nonaktifkan/1/on noset");
  EXPECT_EQ(dhcp.terminations, 0);
  control.btnDHCPClick();  // Boot without DHCP
  control.btnPXEClick();   // Off
  EXPECT_EQ(state(), "Aktifkan/0/on Aktifkan/0/on set");
  EXPECT_EQ(tftp.terminations, 1);
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(DhcpControlTest, NetworkBootWithoutServerShowsBoxAndLeavesButtonsDisabled) {
  control.setDialogValues({});
  control.btnPXEClick();
  EXPECT_EQ(state(), "Aktifkan/0/off Aktifkan/0/off set");
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].caption, "Server PXE");
  EXPECT_EQ(prompter.asked[0].text, "Anda harus melakukan pengaturan server DHCP terlebih dahulu");
  EXPECT_EQ(prompter.asked[0].icon, PromptIcon::Information);
  EXPECT_EQ(prompter.asked[0].buttons, PromptButtons::Cancel);
  EXPECT_EQ(tftp.starts, 0);
  EXPECT_TRUE(killed.isEmpty());
}

TEST_F(DhcpControlTest, CountersResetOnlyWhenTheBootServerStarts) {
  control.btnPXEClick();
  control.bootStatus().copyData(200, "1192.168.16.50");
  control.btnPXEClick();  // stopping keeps the counts
  EXPECT_EQ(control.bootStatus().labels().lblPXEOK, "1");
  control.btnPXEClick();
  EXPECT_EQ(control.bootStatus().labels().lblPXEOK, "---");
  EXPECT_EQ(control.bootStatus().labels().lblPXEPing, "---");
}

TEST_F(DhcpControlTest, FailuresKeepTheButtonsAsTheyWereAndDisabled) {
  dhcp.failStart = true;
  EXPECT_THROW(control.btnDHCPClick(), std::runtime_error);
  EXPECT_EQ(state(), "Aktifkan/0/off Aktifkan/0/off set");

  // Network boot from DHCP: the nested stop completes, then the boot server fails to start.
  dhcp.failStart = false;
  control.setServerButtonsEnabled(true);
  control.btnDHCPClick();
  tftp.failStart = true;
  EXPECT_THROW(control.btnPXEClick(), std::runtime_error);
  EXPECT_EQ(state(), "Aktifkan/0/on Aktifkan/0/on set");
  EXPECT_FALSE(dhcp.alive);

  // An INI that cannot be written (the run folder is gone): nothing is started.
  tftp.failStart = false;
  ASSERT_TRUE(QDir(kmod.runFolder().path()).removeRecursively());
  int starts = dhcp.starts;
  EXPECT_THROW(control.btnDHCPClick(), std::runtime_error);
  EXPECT_EQ(dhcp.starts, starts);
  EXPECT_EQ(state(), "Aktifkan/0/off Aktifkan/0/off set");
}

// The real children: the program written from its bytes runs with its argument, the boot file
// server gets the window handle, and stopping ends both and removes the files.
TEST(DhcpControlChildren, RealProgramsStartAndStop) {
  QTemporaryDir temp, consoleFolder;
  qputenv("TEMP", temp.path().toUtf8());
  QString tftpArgs = consoleFolder.path() + "/tftpd.args";
  {
    QFile tftpd(consoleFolder.path() + "/ovl_tftpd.exe");
    ASSERT_TRUE(tftpd.open(QIODevice::WriteOnly));
    tftpd.write(("#!/bin/sh\necho \"$@\" >" + tftpArgs + "\nexec sleep 30\n").toUtf8());
    tftpd.close();
    tftpd.setPermissions(tftpd.permissions() | QFileDevice::ExeOwner);
  }
  TKMod kmod;
  kmod.setConsoleFolder(consoleFolder.path() + "/");
  testing::ScriptedPrompter prompter;
  QtServerProcess dhcp, tftp;
  DhcpControl control(kmod, prompter, dhcp, tftp);
  control.setDhcpProgram([] { return QByteArray("#!/bin/sh\n[ \"$1\" = -v ] && exec sleep 30\n"); });
  control.setWindowHandle(123456);
  control.setDialogValues(k24);
  control.killTask = [](const QString&) {};
  control.setServerButtonsEnabled(true);

  control.btnPXEClick();
  EXPECT_TRUE(dhcp.running());
  EXPECT_TRUE(tftp.running());
  for (int i = 0; i < 50 && !QFile::exists(tftpArgs); ++i) QThread::msleep(20);
  QFile args(tftpArgs);
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  EXPECT_EQ(args.readAll(), "123456\n");

  control.btnPXEClick();
  EXPECT_FALSE(dhcp.running());
  EXPECT_FALSE(tftp.running());
  EXPECT_EQ(prompter.asked.size(), 1u);
  EXPECT_TRUE(QDir(kmod.runFolder().path()).entryList(QDir::Files).isEmpty());
  qunsetenv("TEMP");
}

}  // namespace
}  // namespace console
