// The start and stop steps of the DHCP server and the boot file server, in the order the
// operator's buttons take them.
#include "console/core/dhcp_control.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "console/core/jtw_mod.h"
#include "console/core/run_folder.h"

namespace console {
namespace {

const QString kOn = QStringLiteral("Aktifkan");
const QString kOff = QStringLiteral("Nonaktifkan");
const QString kPxeCaption = QStringLiteral("Server PXE");

// The path with its extension replaced ("." gives the name with an empty extension).
QString withExtension(const QString& path, const QString& extension) {
  QFileInfo info(path);
  return info.path() + "/" + info.completeBaseName() + extension;
}

}  // namespace

DhcpControl::DhcpControl(TKMod& kmod, Prompter& prompter, ChildProcess& prcDHCP, ChildProcess& prcTFTP)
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

QString DhcpControl::dhcpExe() const { return m_kmod.runFolder().path() + "ovl_dhcp.exe"; }

void DhcpControl::stopChild(ChildProcess& child) {
  if (child.running()) child.terminate();
  do {
    sleepMs(500);
  } while (child.running());
}

void DhcpControl::btnDHCPClick() {
  setServerButtonsEnabled(false);
  processEvents();

  QString caption;
  QString program = dhcpExe();
  if (m_buttons.btnDHCP.tag == 1) {
    stopChild(m_prcDHCP);
    for (const char* extension : {".ini", ".htm", "."}) {
      QString path = withExtension(program, extension);
      if (QFile::exists(path)) QFile::remove(path);  // the result is not tested
    }
    m_kmod.deleteFileWait(program, 50);
    caption = kOn;
  } else {
    killTask(QStringLiteral("ovl_dhcp.exe"));
    RunFolder& folder = m_kmod.runFolder();
    const QString user = m_kmod.jtwMod ? dhcpServiceUser(m_kmod.jtwMod->settingsPath()) : QString();
    folder.writeFile(QStringLiteral("ovl_dhcp.ini"), dhcpIniText(m_settings, m_buttons.btnPXE.tag == 1, user));
    folder.writeProgram(QStringLiteral("ovl_dhcp.exe"), m_programBytes ? m_programBytes() : QByteArray());
    m_prcDHCP.start(program, {QStringLiteral("-v")});
    caption = kOff;
  }

  m_buttons.btnDHCP.caption = caption;
  m_buttons.btnDHCP.tag = m_buttons.btnDHCP.tag == 0 ? 1 : 0;
  m_buttons.btnSetDHCPEnabled = m_buttons.btnDHCP.tag == 0;
  setServerButtonsEnabled(true);
}

void DhcpControl::btnPXEClick() {
  setServerButtonsEnabled(false);
  processEvents();

  if (m_buttons.btnPXE.tag == 0) {
    if (m_settings.server.isEmpty()) {
      m_prompter.ask(kPxeCaption, QStringLiteral("Anda harus melakukan pengaturan server DHCP terlebih dahulu"),
                     PromptIcon::Information, PromptButtons::Cancel);
      return;  // both buttons stay disabled until the settings are checked again
    }
    if (m_buttons.btnDHCP.tag == 1) btnDHCPClick();  // restarted below with network boot
    m_bootStatus.reset();
    killTask(QStringLiteral("ovl_tftpd.exe"));
    m_prcTFTP.start(m_kmod.consoleFolder() + "ovl_tftpd.exe", {QString::number(m_windowHandle)});
    m_buttons.btnPXE.caption = kOff;
    m_buttons.btnPXE.tag = 1;
    btnDHCPClick();
  } else {
    if (m_buttons.btnDHCP.tag == 1) {
      btnDHCPClick();
      m_prompter.ask(kPxeCaption,
                     QStringLiteral("Server DHCP juga turut dinonaktifkan. Aktifkan kembali server DHCP jika "
                                    "Anda ingin menggunakannya"),
                     PromptIcon::Information, PromptButtons::Ok);
    }
    stopChild(m_prcTFTP);
    m_buttons.btnPXE.caption = kOn;
    m_buttons.btnPXE.tag = 0;
  }
  setServerButtonsEnabled(true);
}

}  // namespace console
