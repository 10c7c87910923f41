// The DHCP and network boot buttons: the INI and program file they write, the children they
// start and stop, and their four states, with fake children and scripted boxes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "console/core/dhcp_control.h"
#include "console/core/run_folder.h"
#include "tests/console/support/fake_child_process.h"
#include "tests/console/support/scripted_prompter.h"

namespace console {
namespace {

using testing::FakeChild;

const DhcpSettings k24{"192.168.16.1", {"192.168.16.0", "192.168.16.255", "255.255.255.0", "192.168.16.2", "192.168.16.254"}};
const DhcpSettings k26{"192.168.1.70", {"192.168.1.64", "192.168.1.127", "255.255.255.192", "192.168.1.65", "192.168.1.126"}};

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
    control.setSettings(k24);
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

TEST_F(DhcpControlTest, IniForDhcpAloneAndWithNetworkBoot) {
  EXPECT_EQ(dhcpIniText(k24, false),
            "[LISTEN_ON]\r\n192.168.16.1\r\n[LOGGING]\r\nLogLevel=None\r\n[RANGE_SET]\r\n"
            "DHCPRange=192.168.16.0-192.168.16.254\r\nSubnetMask=255.255.255.0\r\nAddressTime=360\r\n");
  EXPECT_EQ(dhcpIniText(k26, true),
            "[LISTEN_ON]\r\n192.168.1.70\r\n[LOGGING]\r\nLogLevel=None\r\n[RANGE_SET]\r\n"
            "DHCPRange=192.168.1.64-192.168.1.126\r\nSubnetMask=255.255.255.192\r\nAddressTime=360\r\n"
            "NextServer=192.168.1.70\r\nTFTPServerName=192.168.1.70\r\nBootFileOption=pxelinux.0\r\n");
  EXPECT_THROW(dhcpIniText({"192.168.16.1", {}}, false), std::invalid_argument);
}

TEST_F(DhcpControlTest, OperatorsDhcpUserGoesIntoTheIni) {
  EXPECT_TRUE(dhcpIniText(k24, true, "dhcpd").endsWith("BootFileOption=pxelinux.0\r\n[SERVICE]\r\nUser=dhcpd\r\n"));
  for (const char* bad : {"a b", "x\r\nNextServer=1.2.3.4", "a,b"})
    EXPECT_THROW(dhcpIniText(k24, false, bad), std::invalid_argument) << bad;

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
  control.setSettings({});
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
  QtChildProcess dhcp, tftp;
  DhcpControl control(kmod, prompter, dhcp, tftp);
  control.setDhcpProgram([] { return QByteArray("#!/bin/sh\n[ \"$1\" = -v ] && exec sleep 30\n"); });
  control.setWindowHandle(123456);
  control.setSettings(k24);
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
