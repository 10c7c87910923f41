// The DHCP settings dialog on the main window: choices, class defaults, the check with its effect
// on the main window's buttons and on addrList, and the "Konfigurasi Keliru" box.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "tests/console/ui/recording_window.h"

namespace {

using console::testing::RecordingWindow;
using console::testing::ScriptedPrompter;

class DhcpDialog : public testing::Test {
 protected:
  // The members are built in declaration order, so prompter exists before window takes it, and
  // dialog is bound to window's own F_DHCP. That binding lets validate's effect on the main
  // window's buttons be checked here.
  DhcpDialog() : window(prompter, console::testing::isolatedSettings()), dialog(*window.F_DHCP) {}
  void settings(int serverIndex, const QString& network, const QString& cidr) {
    dialog.cbServer()->setCurrentIndex(serverIndex);
    dialog.edNetwork()->setText(network);
    dialog.edCIDR()->setText(cidr);
  }
  // btnDHCP and btnPXE must always be enabled or disabled together; the shared state is what gets
  // returned.
  bool buttonsOn() {
    const bool dhcp = window.findChild<QPushButton*>("btnDHCP")->isEnabled();
    EXPECT_EQ(window.findChild<QPushButton*>("btnPXE")->isEnabled(), dhcp);
    return dhcp;
  }
  ScriptedPrompter prompter;
  RecordingWindow window;
  console::TF_DHCP& dialog;
};

TEST_F(DhcpDialog, DesignTimeValues) {
  EXPECT_EQ(dialog.windowTitle(), "Konfigurasi DHCP Server");
  EXPECT_EQ(dialog.cbServer()->count(), 1);
  EXPECT_EQ(dialog.cbServer()->itemText(0), "192.168.16.1");
  // The design-time list holds one address, but none is chosen yet.
  EXPECT_EQ(dialog.cbServer()->currentIndex(), -1);
  EXPECT_EQ(dialog.edNetwork()->text(), "0.0.0.0");
  EXPECT_EQ(dialog.edCIDR()->text(), "24");
  EXPECT_TRUE(dialog.addrList().isEmpty());
}

TEST_F(DhcpDialog, SetIPListKeepsTheChosenAddressWhenStillOffered) {
  // Addresses are split on "\r\n" and the trailing empty part adds no item, so index 1 is
  // 192.168.1.10.
  dialog.setIPList("10.0.0.2\r\n192.168.1.10\r\n");
  dialog.cbServer()->setCurrentIndex(1);
  // The chosen address survives by its text: it moves from index 1 to index 0, and the network
  // field stays unfilled. When the address is no longer offered, as on the later call, the choice
  // drops to -1.
  dialog.setIPList("192.168.1.10\r\n172.16.0.1");
  EXPECT_EQ(dialog.cbServer()->currentText(), "192.168.1.10");
  EXPECT_EQ(dialog.edNetwork()->text(), "0.0.0.0");  // cbServerChange did not run
  dialog.setIPList("172.16.0.1");
  EXPECT_EQ(dialog.cbServer()->currentIndex(), -1);
  EXPECT_EQ(dialog.cbServer()->count(), 1);
}

TEST_F(DhcpDialog, ChoosingAnAddressFillsClassDefaults) {
  dialog.setIPList("172.16.5.4\r\n224.0.0.1");
  emit dialog.cbServer()->activated(0);
  dialog.cbServer()->setCurrentIndex(0);
  dialog.cbServerChange();
  EXPECT_EQ(dialog.edNetwork()->text(), "172.16.0.0");
  EXPECT_EQ(dialog.edCIDR()->text(), "16");
  dialog.cbServer()->setCurrentIndex(1);
  dialog.cbServerChange();
  EXPECT_EQ(dialog.edNetwork()->text(), "172.16.0.0");
  EXPECT_EQ(dialog.edCIDR()->text(), "16");
}

TEST_F(DhcpDialog, FailedCheckDisablesButtonsAndKeepsTheEarlierRange) {
  settings(0, " 192.168.16.0 .", "24");
  EXPECT_EQ(dialog.validate(), "");
  EXPECT_TRUE(buttonsOn());
  EXPECT_EQ(dialog.edNetwork()->text(), "192.168.16.0");
  EXPECT_EQ(dialog.addrList().size(), 256);

  settings(0, "10.0.0 .1", "0");
  EXPECT_EQ(dialog.validate(), "Notasi CIDR yang Anda masukkan tidak valid");
  EXPECT_FALSE(buttonsOn());
  // The failed check still rewrites the network field, while addrList keeps the earlier /24 range.
  // Entry 0 is the network and the last entry is 192.168.16.254.
  EXPECT_EQ(dialog.edNetwork()->text(), "10.0.0.1");  // rewritten although the CIDR failed
  EXPECT_EQ(dialog.addrList().at(0), "192.168.16.0");
  EXPECT_EQ(dialog.addrList().last(), "192.168.16.254");

  settings(-1, "192.168.16.0", "24");
  EXPECT_EQ(dialog.validate(), "Anda harus memilih IP Server");
  EXPECT_FALSE(buttonsOn());

  settings(0, "192.168.16.64", "26");
  EXPECT_EQ(dialog.validate(), "");
  EXPECT_TRUE(buttonsOn());
  EXPECT_EQ(dialog.addrList().at(0), "192.168.16.64");
  EXPECT_EQ(dialog.addrList().at(2), "255.255.255.192");
}

TEST_F(DhcpDialog, SaveShowsTheMessageAndStaysOpenUntilValid) {
  dialog.show();
  // "192.168.1" has only three parts, so the network check fails first. It raises an error box
  // with Cancel, and the dialog stays shown.
  settings(0, "192.168.1", "24");
  dialog.findChild<QToolButton*>("sbSimpan")->click();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].caption, "Konfigurasi Keliru");
  EXPECT_EQ(prompter.asked[0].text, "Alamat IP Network yang Anda masukkan tidak valid");
  EXPECT_EQ(prompter.asked[0].icon, console::PromptIcon::Error);
  EXPECT_EQ(prompter.asked[0].buttons, console::PromptButtons::Cancel);
  EXPECT_TRUE(dialog.isVisible());

  settings(0, "192.168.16.0", "24");
  dialog.findChild<QToolButton*>("sbSimpan")->click();
  // The valid save adds no new box, hides the dialog and sets its result to Accepted.
  EXPECT_EQ(prompter.asked.size(), 1u);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
