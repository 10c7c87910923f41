// The start-up timer: the local address default and the six switches, applied in their fixed
// order through the controls and handlers that own their targets.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "tests/console/ui/recording_window.h"

namespace {

using console::testing::RecordingWindow;
using console::testing::ScriptedPrompter;

// One row of the table: the command-line arguments; the server address and port expected in the
// console state after the start-up tick; the handler calls the window records, in order; and each
// shown box as "caption|text".
struct SwitchCase {
  QStringList arguments;
  const char* serverIP;
  const char* serverPort;
  QStringList calls;
  QStringList boxes;  // caption | text of every box shown
};

TEST(StartupSwitches, Table) {
  const QString dhcpLocal =
      "server=192.168.1.10 range=192.168.1.0..192.168.1.254 mask=255.255.255.0 buttons=on";
  // The rows show the rules the tick keeps. The first --server wins over a repeat. A switch in
  // other letter case, or one missing its value, is ignored. "--port 08416" and "--port abc" both
  // leave 8416. "--jtweb abc" gives Tag=80. A --dhcp address that is not local, or a prefix of 33,
  // gives one error box and no handler call.
  const SwitchCase cases[] = {
      {{}, "192.168.1.10", "8416", {}, {}},
      {{"--jtweb", "--server", "10.0.0.5"}, "10.0.0.5", "8416",
       {"cbxP80Change on Tag=80 server=10.0.0.5:8416"}, {}},
      {{"--server", "10.0.0.5", "--server", "10.0.0.6"}, "10.0.0.5", "8416", {}, {}},
      {{"--SERVER", "10.0.0.5"}, "192.168.1.10", "8416", {}, {}},
      {{"--server"}, "192.168.1.10", "8416", {}, {}},
      {{"--port", "08416"}, "192.168.1.10", "8416", {}, {}},
      {{"--port", "abc"}, "192.168.1.10", "8416", {}, {}},
      {{"--port", "9000"}, "192.168.1.10", "9000", {}, {}},
      {{"--pxe"}, "192.168.1.10", "8416", {}, {}},
      {{"--dhcp", "10.9.9.9"}, "192.168.1.10", "8416", {},
       {"Konfigurasi DHCP Keliru|Anda harus memilih IP Server"}},
      {{"--dhcp", "192.168.1.10", "192.168.1.0", "33"}, "192.168.1.10", "8416", {},
       {"Konfigurasi DHCP Keliru|Notasi CIDR yang Anda masukkan tidak valid"}},
      {{"--dhcp"}, "192.168.1.10", "8416", {"btnDHCPClick " + dhcpLocal}, {}},
      {{"--dhcp", "192.168.1.10", "192.168.1.0", "24", "--pxe", "--jtweb", "8080"}, "192.168.1.10",
       "8416",
       {"btnPXEClick " + dhcpLocal, "cbxP80Change on Tag=8080 server=192.168.1.10:8416"}, {}},
      {{"--autojt", "--server", "10.0.0.5"}, "10.0.0.5", "8416",
       {"cbxAutoPChange on enabled=1 serverIP=10.0.0.5"}, {}},
      // Command-line order does not matter: server, responder, DHCP, port, web executor.
      {{"--jtweb", "abc", "--port", "9000", "--dhcp", "10.0.0.2", "--autojt", "x"}, "192.168.1.10",
       "9000",
       {"cbxAutoPChange on enabled=1 serverIP=192.168.1.10",
        "btnDHCPClick server=10.0.0.2 range=10.0.0.0..10.255.255.254 mask=255.0.0.0 buttons=on",
        "cbxP80Change on Tag=80 server=192.168.1.10:9000"},
       {}},
  };
  // Each row gets a fresh prompter and window, so calls and boxes do not carry over between rows.
  // fixedLocalList is set before the tick, so the default server address comes from these two
  // addresses, the first being 192.168.1.10.
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    ScriptedPrompter prompter;
    RecordingWindow window(prompter, console::testing::isolatedSettings(c.arguments));
    window.fixedLocalList = QStringLiteral("192.168.1.10\r\n10.0.0.2");
    // The timer is active once the window is built. Calling tmrInitTimer directly runs the
    // start-up tick at once, and the test expects the tick to stop the timer.
    EXPECT_TRUE(window.KMod->tmrInit.isActive());
    window.KMod->tmrInitTimer();
    EXPECT_FALSE(window.KMod->tmrInit.isActive());
    EXPECT_EQ(window.KMod->state().serverIP, c.serverIP);
    EXPECT_EQ(window.KMod->state().serverPort, c.serverPort);
    EXPECT_EQ(window.calls, c.calls);
    QStringList boxes;
    // Every box shown at start-up must be an error with only a Cancel button. Their captions and
    // texts are compared as one ordered list.
    for (const auto& box : prompter.asked) {
      boxes << box.caption + "|" + box.text;
      EXPECT_EQ(box.icon, console::PromptIcon::Error);
      EXPECT_EQ(box.buttons, console::PromptButtons::Cancel);
    }
    EXPECT_EQ(boxes, c.boxes);
  }
}

// With an empty local list there is no default server address. --dhcp then has nothing to choose,
// so it shows one box and makes no btnDHCPClick call.
TEST(StartupSwitches, NoLocalAddressLeavesServerEmpty) {
  ScriptedPrompter prompter;
  RecordingWindow window(prompter, console::testing::isolatedSettings({"--dhcp"}));
  window.fixedLocalList = QString();
  window.KMod->tmrInitTimer();
  EXPECT_EQ(window.KMod->state().serverIP, "");
  ASSERT_EQ(prompter.asked.size(), 1u);  // nothing to choose: no server address
  EXPECT_EQ(prompter.asked[0].text, "Anda harus memilih IP Server");
  EXPECT_TRUE(window.calls.isEmpty());
}

}  // namespace
