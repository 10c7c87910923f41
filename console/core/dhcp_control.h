// The DHCP and network boot buttons of the main window: btnDHCPClick and btnPXEClick start and
// stop ovl_dhcp.exe (written into the console's run folder with its INI) and ovl_tftpd.exe (from
// the console folder), and keep the buttons' captions, Tags and Enabled flags in the console state.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include "console/core/boot_status.h"
#include "console/core/console_state.h"
#include "console/core/dhcp_settings.h"
#include "console/core/server_process.h"
#include "console/core/kmod.h"
#include "console/core/prompter.h"

namespace console {

class DhcpControl {
 public:
  DhcpControl(TKMod& kmod, Prompter& prompter, ServerProcess& prcDHCP, ServerProcess& prcTFTP);

  // The bytes of the resource win32dhcp, asked for at every start of the DHCP server.
  void setDhcpProgram(std::function<QByteArray()> programBytes) { m_programBytes = std::move(programBytes); }
  // The main window's handle, the boot file server's only argument.
  void setWindowHandle(quint64 handle) { m_windowHandle = handle; }
  // The settings dialog's values, read at each start.
  void setDialogValues(const DhcpDialogValues& values) { m_dialogValues = values; }
  // Enables or disables btnDHCP and btnPXE together; the handlers lock both while they work.
  void setServerButtonsEnabled(bool enabled);

  // The defaults run the Qt event loop once, sleep the thread, and end programs by name with
  // TKMod::doKillTask; the window replaces processEvents, tests all three.
  std::function<void()> processEvents;
  std::function<void(int)> sleepMs;
  std::function<void(const QString&)> killTask;

  // Run folder + "ovl_dhcp.exe" (throws when the run folder cannot be made).
  QString dhcpExe() const;

  // Both handlers catch nothing: a file that cannot be written or a program that cannot be
  // started throws, and the buttons keep their earlier captions and Tags and stay disabled.
  void btnDHCPClick();
  void btnPXEClick();

  // The console state's DhcpButtons (TKMod::state().dhcpButtons).
  const DhcpButtons& buttons() const { return m_buttons; }
  // Counts into the console state's bootLabels.
  BootStatus& bootStatus() { return m_bootStatus; }

 private:
  void stopChild(ServerProcess& child);

  TKMod& m_kmod;
  Prompter& m_prompter;
  ServerProcess& m_prcDHCP;
  ServerProcess& m_prcTFTP;
  std::function<QByteArray()> m_programBytes;
  quint64 m_windowHandle = 0;
  DhcpDialogValues m_dialogValues;
  DhcpButtons& m_buttons;
  BootStatus m_bootStatus;
};

}  // namespace console
