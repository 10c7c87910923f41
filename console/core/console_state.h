// ConsoleState: what the console's controls show, as plain fields of one object: running flags,
// enabled flags, the web server port, counters and re-entry guards. The core's handlers change
// it; the windows show it and never keep or read back state of their own.
#pragma once

#include <QString>

namespace console {

// One of the DHCP and boot file server buttons: its caption, its Tag (1 while its server runs)
// and whether it takes clicks.
struct ButtonState {
  QString caption = QStringLiteral("Aktifkan");
  int tag = 0;
  bool enabled = false;  // disabled at design time
};

// btnDHCP, btnPXE and btnSetDHCP of the main window.
struct DhcpButtons {
  ButtonState btnDHCP;
  ButtonState btnPXE;
  bool btnSetDHCPEnabled = true;
};

// The captions of lblPXEOK and lblPXEErr (granted and refused boot file requests, "---" before the
// first) and lblPXEPing (the last client's address).
struct BootLabels {
  QString lblPXEOK = QStringLiteral("---");
  QString lblPXEErr = QStringLiteral("---");
  QString lblPXEPing = QStringLiteral("---");
};

// cbxAutoP, btnSetAutoP and lblAutoPPing: the discovery responder's switch and its last client.
struct AutoPControls {
  bool cbxAutoPEnabled = true;
  bool cbxAutoPChecked = false;
  bool btnSetAutoPEnabled = true;
  QString lblAutoPPing = QStringLiteral("---");
};

// cbxP80 "Pelaksana Web": checked = the web executor is wanted on, enabled = its switch is not
// running (the switch's re-entry guard), port = its Tag, the web server's TCP port.
struct WebExecutorControls {
  bool checked = false;
  bool enabled = true;
  int port = 80;
};

// cbxDebug "Kirim informasi debug": hidden until the third right-button release on the menu
// (the count is its Tag); checked = debug lines are sent.
struct DebugControls {
  int rightClicks = 0;
  bool shown = false;
  bool checked = false;
};

struct ConsoleState {
  // The site exam server: the host and port (decimal text) of every console request, and the
  // address the discovery responder hands out. Set by the start-up switches and the auto-relay
  // dialog.
  QString serverIP;
  QString serverPort = QStringLiteral("8416");

  DhcpButtons dhcpButtons;
  BootLabels bootLabels;
  AutoPControls autoP;
  WebExecutorControls webExecutor;
  DebugControls debug;

  // tmrJTW's Tag: true from the start of a session tick to its end, so no second tick starts.
  bool jtwTickRunning = false;
  // The monitor's refresh button Tag: true while a refresh runs.
  bool monitorRefreshRunning = false;
};

// cbMenuMouseUp's count: a right-button release while cbxDebug is hidden counts one; the third
// shows the box for good. Other buttons, and releases once it is shown, change nothing.
void countDebugRelease(DebugControls& debug, bool rightButton);

// The auto-relay dialog's Simpan: the chosen address becomes the site exam server address, and
// cbxAutoP may be switched on.
void takeAutoRelayAddress(ConsoleState& state, const QString& address);

}  // namespace console
