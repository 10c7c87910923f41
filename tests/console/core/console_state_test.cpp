// The console state: its design-time values, the small handlers that change it, and the modules
// that keep their controls' state in it rather than in copies of their own.
#include <gtest/gtest.h>

#include "console/core/console_state.h"
#include "console/core/dhcp_control.h"
#include "console/core/kmod.h"
#include "tests/console/support/fake_server_process.h"
#include "tests/console/support/scripted_prompter.h"

namespace {

using console::ConsoleState;

TEST(ConsoleState, DesignTimeValues) {
  const ConsoleState state;
  EXPECT_EQ(state.serverIP, "");
  EXPECT_EQ(state.serverPort, "8416");
  EXPECT_EQ(state.webExecutor.port, 80);
  EXPECT_FALSE(state.webExecutor.checked);
  EXPECT_TRUE(state.webExecutor.enabled);
  EXPECT_TRUE(state.autoP.cbxAutoPEnabled);
  EXPECT_FALSE(state.autoP.cbxAutoPChecked);
  EXPECT_EQ(state.autoP.lblAutoPPing, "---");
  for (const console::ButtonState* button :
       {&state.dhcpButtons.btnDHCP, &state.dhcpButtons.btnPXE}) {
    EXPECT_EQ(button->caption, "Aktifkan");
    EXPECT_EQ(button->tag, 0);
    EXPECT_FALSE(button->enabled);
  }
  EXPECT_TRUE(state.dhcpButtons.btnSetDHCPEnabled);
  EXPECT_EQ(state.bootLabels.lblPXEOK, "---");
  EXPECT_EQ(state.bootLabels.lblPXEErr, "---");
  EXPECT_EQ(state.bootLabels.lblPXEPing, "---");
  EXPECT_FALSE(state.debug.shown);
  EXPECT_FALSE(state.jtwTickRunning);
  EXPECT_FALSE(state.monitorRefreshRunning);
}

// Releases on the menu, one letter each: R right, L left, M middle.
TEST(ConsoleState, ThirdRightReleaseShowsTheDebugBox) {
  struct Case {
    const char* releases;
    int count;
    bool shown;
  };
  for (const Case& c : {Case{"", 0, false}, Case{"RR", 2, false}, Case{"RLRM", 2, false},
                        Case{"RRR", 3, true}, Case{"RLMRLR", 3, true}, Case{"RRRRR", 3, true},
                        Case{"LLLL", 0, false}}) {
    SCOPED_TRACE(c.releases);
    console::DebugControls debug;
    for (const char* r = c.releases; *r; ++r) console::countDebugRelease(debug, *r == 'R');
    EXPECT_EQ(debug.rightClicks, c.count);
    EXPECT_EQ(debug.shown, c.shown);
  }
}

TEST(ConsoleState, AutoRelayAddressBecomesTheServerAndUnlocksTheSwitch) {
  ConsoleState state;
  state.serverIP = "192.168.1.10";
  state.autoP.cbxAutoPEnabled = false;
  console::takeAutoRelayAddress(state, "10.0.0.7");
  EXPECT_EQ(state.serverIP, "10.0.0.7");
  EXPECT_TRUE(state.autoP.cbxAutoPEnabled);
  EXPECT_FALSE(state.autoP.cbxAutoPChecked);  // switching on stays the operator's
}

// The DHCP buttons and the boot counters live in TKMod's state: what the handlers change is what
// the window shows and what the close reads.
TEST(ConsoleState, DhcpButtonsAreTheStatesOwn) {
  console::TKMod kmod;
  console::testing::ScriptedPrompter prompter;
  console::testing::FakeChild dhcp, tftp;
  console::DhcpControl control(kmod, prompter, dhcp, tftp);
  EXPECT_EQ(&control.buttons(), &kmod.state().dhcpButtons);
  control.setServerButtonsEnabled(true);
  EXPECT_TRUE(kmod.state().dhcpButtons.btnDHCP.enabled);
  EXPECT_TRUE(kmod.state().dhcpButtons.btnPXE.enabled);

  control.bootStatus().ipcMessage("TFTPD2");
  control.bootStatus().copyData(200, "2192.168.16.51");
  EXPECT_EQ(kmod.state().bootLabels.lblPXEOK, "1");
  EXPECT_EQ(kmod.state().bootLabels.lblPXEErr, "1");
  EXPECT_EQ(kmod.state().bootLabels.lblPXEPing, "192.168.16.51");
}

}  // namespace
