// TF_Utama's DHCP and network boot controls: btnDHCP and btnPXE run the console's DhcpControl
// with the settings dialog's values, and the boot file server's reports update the PXE labels.
#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <exception>

#include "console/core/dhcp_control.h"
#include "console/core/kmod.h"
#include "console/core/prompter.h"
#include "console/ui/tf_dhcp.h"
#include "console/ui/tf_utama.h"

namespace console {
namespace {

void showButton(QPushButton* button, const ButtonState& state) {
  button->setText(state.caption);
  button->setEnabled(state.enabled);
}

}  // namespace

void TF_Utama::createDhcpControl() {
  ServerProcess* prcDHCP = m_settings.prcDHCP;
  ServerProcess* prcTFTP = m_settings.prcTFTP;
  if (!prcDHCP || !prcTFTP) {
    m_ownedDhcpProcess = std::make_unique<QtServerProcess>();
    m_ownedTftpProcess = std::make_unique<QtServerProcess>();
    prcDHCP = m_ownedDhcpProcess.get();
    prcTFTP = m_ownedTftpProcess.get();
  }
  m_dhcp = std::make_unique<DhcpControl>(*KMod, m_prompter, *prcDHCP, *prcTFTP);
  m_dhcp->setDhcpProgram([this] {
    QBuffer program;
    program.open(QIODevice::WriteOnly);
    saveResource(QStringLiteral("win32dhcp"), program);
    return program.data();
  });
  // The buttons show disabled while the window processes what is waiting.
  m_dhcp->processEvents = [this] {
    showDhcpState();
    QCoreApplication::processEvents();
  };
}

DhcpControl& TF_Utama::dhcpControl() { return *m_dhcp; }

QString TF_Utama::dhcpExe() const { return m_dhcp->dhcpExe(); }

void TF_Utama::showDhcpState() {
  const DhcpButtons& buttons = m_dhcp->buttons();
  showButton(m_btnDHCP, buttons.btnDHCP);
  showButton(m_btnPXE, buttons.btnPXE);
  m_btnSetDHCP->setEnabled(buttons.btnSetDHCPEnabled);
}

void TF_Utama::showBootLabels() {
  const BootLabels& labels = state().bootLabels;
  m_lblPXEOK->setText(labels.lblPXEOK);
  m_lblPXEErr->setText(labels.lblPXEErr);
  m_lblPXEPing->setText(labels.lblPXEPing);
  // The labels on the debug log too, so that a run nobody watches can be followed.
  sendDebug(QStringLiteral("Quill PXE OK=%1 Err=%2 Ping=%3")
                .arg(labels.lblPXEOK, labels.lblPXEErr, labels.lblPXEPing));
}

void TF_Utama::runDhcpHandler(void (DhcpControl::*handler)()) {
  // The dialog's current values, read from the range's view without listing the whole range.
  const AddrList& range = F_DHCP->addrList();
  m_dhcp->setDialogValues({F_DHCP->cbServer()->currentText(), range.at(0), range.last(), range.at(2)});
  m_dhcp->setWindowHandle(mainWindowHandle());
  try {
    (m_dhcp.get()->*handler)();
  } catch (...) {
    // A file that cannot be written or a program that cannot start: the buttons show what the
    // failed step left, and the error goes on to the caller.
    showDhcpState();
    throw;
  }
  showDhcpState();
}

void TF_Utama::reportingErrors(void (TF_Utama::*handler)()) {
  try {
    (this->*handler)();
  } catch (const std::exception& error) {
    m_prompter.showUncaughtError(error);
  }
}

void TF_Utama::btnDHCPClick() { runDhcpHandler(&DhcpControl::btnDHCPClick); }

void TF_Utama::btnPXEClick() {
  runDhcpHandler(&DhcpControl::btnPXEClick);
  showBootLabels();  // reset to "---" when the boot file server started
}

void TF_Utama::utamaWndProc(const platform::winmsg::CopyData& message) {
  // The sender's blocking send returns once this has returned, so after the labels changed.
  m_dhcp->bootStatus().copyData(message.dwData, QByteArray::fromStdString(message.data));
  if (message.dwData == BootStatus::kStatusDataNumber) showBootLabels();
}

void TF_Utama::srvIPCMessage(const QString& message) {
  m_dhcp->bootStatus().ipcMessage(message);
  showBootLabels();
}

}  // namespace console
