// The start and stop steps of the DHCP server and the boot file server, in the order the
// operator's buttons take them.
#include "console/core/dhcp_control.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include "console/core/jtw_mod.h"
#include "console/core/run_folder.h"
#include "dhcp/ini.h"

namespace console {
namespace {

// kOn becomes the caption after a server has been stopped, and kOff after it has been started.
const QString kOn = QStringLiteral("Aktifkan");
const QString kOff = QStringLiteral("Nonaktifkan");
const QString kPxeCaption = QStringLiteral("Server PXE");
const QString kDhcpProgramName = QStringLiteral("ovl_dhcp.exe");

// The files that Open DHCP Server may leave beside its program: its INI, status page and lease file.
const char* const kFilesBesideProgram[] = {dhcp::kIniExtension, ".htm", dhcp::kLeaseExtension};

QString besideProgram(const QString& program, const char* extension) {
  return QString::fromStdString(dhcp::besideProgram(program.toStdString(), extension));
}

// The dialog's addresses as the INI takes them; network boot and the user are the caller's.
dhcp::IniValues iniValuesOf(const DhcpDialogValues& dialog) {
  dhcp::IniValues ini;
  ini.serverAddress = dialog.server.toStdString();
  ini.rangeFirst = dialog.rangeFirst.toStdString();
  ini.rangeLast = dialog.rangeLast.toStdString();
  ini.subnetMask = dialog.subnetMask.toStdString();
  return ini;
}

}  // namespace

DhcpControl::DhcpControl(TKMod& kmod, Prompter& prompter, ServerProcess& prcDHCP, ServerProcess& prcTFTP)
    : m_kmod(kmod), m_prompter(prompter), m_prcDHCP(prcDHCP), m_prcTFTP(prcTFTP),
      m_buttons(kmod.state().dhcpButtons), m_bootStatus(kmod.state().bootLabels) {
  processEvents = [] { QCoreApplication::processEvents(); };
  sleepMs = [](int ms) { QThread::msleep(ms); };
  killTask = [this](const QString& program) { m_kmod.doKillTask(program); };
}

void DhcpControl::setServerButtonsEnabled(bool enabled) {
  m_buttons.btnDHCP.enabled = enabled;
  m_buttons.btnPXE.enabled = enabled;
}

QString DhcpControl::dhcpExe() const { return m_kmod.runFolder().path() + kDhcpProgramName; }

// Ends the child and blocks until it is gone, polling every 500 ms through sleepMs. The loop
// sleeps at least once even when the child was not running, so each stop takes at least 500 ms.
void DhcpControl::stopChild(ServerProcess& child) {
  if (child.running()) child.terminate();
  do {
    sleepMs(500);
  } while (child.running());
}

// A Tag of 1 means the DHCP server is running: a click stops it. A Tag of 0 starts it.
void DhcpControl::btnDHCPClick() {
  setServerButtonsEnabled(false);
  // Runs the event loop once so the disabled buttons are drawn before the blocking steps below.
  processEvents();

  QString caption;
  QString program = dhcpExe();
  if (m_buttons.btnDHCP.tag == 1) {
    // Stopped first, so the files below are removed only after the process has ended.
    stopChild(m_prcDHCP);
    for (const char* extension : kFilesBesideProgram) {
      QString path = besideProgram(program, extension);
      if (QFile::exists(path)) QFile::remove(path);  // the result is not tested
    }
    m_kmod.deleteFileWait(program, 50);
    caption = kOn;
  } else {
    // Ends any ovl_dhcp.exe still running outside m_prcDHCP before its program file is written
    // again.
    killTask(kDhcpProgramName);
    dhcp::IniValues ini = iniValuesOf(m_dialogValues);
    // Network boot follows the PXE button's Tag, which btnPXEClick sets to 1 before calling here.
    ini.networkBoot = m_buttons.btnPXE.tag == 1;
    if (m_kmod.jtwMod) ini.serviceUser = dhcpServiceUser(m_kmod.jtwMod->settingsPath()).toStdString();
    RunFolder& folder = m_kmod.runFolder();
    // The INI name is made from the bare program name, so writeFile gets a name relative to the
    // run folder. It is written before the program starts, so the server reads the current values.
    folder.writeFile(besideProgram(kDhcpProgramName, dhcp::kIniExtension),
                     QByteArray::fromStdString(dhcp::formatIni(ini)));
    // Without a program provider, an empty QByteArray is written as the program.
    folder.writeProgram(kDhcpProgramName, m_programBytes ? m_programBytes() : QByteArray());
    m_prcDHCP.start(program, {QStringLiteral("-v")});
    caption = kOff;
  }

  m_buttons.btnDHCP.caption = caption;
  // The Tag flips only once the work above has returned. The settings button is enabled only while
  // the server is stopped.
  m_buttons.btnDHCP.tag = m_buttons.btnDHCP.tag == 0 ? 1 : 0;
  m_buttons.btnSetDHCPEnabled = m_buttons.btnDHCP.tag == 0;
  setServerButtonsEnabled(true);
}

void DhcpControl::btnPXEClick() {
  setServerButtonsEnabled(false);
  processEvents();

  // Start path: the DHCP server is stopped if it is running, the boot file server is started, the
  // PXE Tag is set to 1, and the DHCP server is started again with network boot in its INI.
  if (m_buttons.btnPXE.tag == 0) {
    if (m_dialogValues.server.isEmpty()) {
      m_prompter.ask(kPxeCaption, QStringLiteral("Anda harus melakukan pengaturan server DHCP terlebih dahulu"),
                     PromptIcon::Information, PromptButtons::Cancel);
      return;  // both buttons stay disabled until the settings are checked again
    }
    if (m_buttons.btnDHCP.tag == 1) btnDHCPClick();  // restarted below with network boot
    m_bootStatus.reset();
    killTask(QStringLiteral("ovl_tftpd.exe"));
    m_prcTFTP.start(m_kmod.consoleFolder() + "ovl_tftpd.exe", {QString::number(m_windowHandle)});
    m_buttons.btnPXE.caption = kOff;
    // Set before the call below, because btnDHCPClick reads this Tag to decide on network boot.
    m_buttons.btnPXE.tag = 1;
    btnDHCPClick();
  } else {
    // Stop path: a running DHCP server was started while the PXE Tag was 1, so its INI has network
    // boot. It is stopped and not started again, and the operator is told to restart it.
    if (m_buttons.btnDHCP.tag == 1) {
      btnDHCPClick();
      m_prompter.ask(kPxeCaption,
                     QStringLiteral("Server DHCP juga turut dinonaktifkan. Aktifkan kembali server DHCP jika "
                                    "Anda ingin menggunakannya"),
                     PromptIcon::Information, PromptButtons::Ok);
    }
    // Waits for the boot file server to end before the caption and Tag change.
    stopChild(m_prcTFTP);
    m_buttons.btnPXE.caption = kOn;
    m_buttons.btnPXE.tag = 0;
  }
  setServerButtonsEnabled(true);
}

}  // namespace console
