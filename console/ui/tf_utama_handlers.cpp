// TF_Utama's handlers: the agent query, resources, the debug switch, the virtual machine, the
// dialogs and closing; the switch targets of the start-up timer.
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <exception>
#include <stdexcept>

#include "console/core/address_agent.h"
#include "console/core/ipc_server.h"
#include "console/core/jtw_mod.h"
#include "console/core/kmod.h"
#include "console/core/prompter.h"
#include "console/core/unattended_prompter.h"
#include "console/core/web_executor_box.h"
#include "console/core/web_executor_switch.h"
#include "console/ui/tf_autop.h"
#include "console/ui/tf_dhcp.h"
#include "console/ui/tf_utama.h"

namespace console {
QString TF_Utama::getLocalIPList() {
  try {
    QBuffer agent;
    agent.open(QIODevice::WriteOnly);
    saveResource(QStringLiteral("win32agent"), agent);
    return runAddressAgent(*KMod, agent.data());
  } catch (const std::exception& e) {
    sendDebug(QStringLiteral("Quill getLocalIPList Exception: ") + QString::fromUtf8(e.what()));
    return {};
  }
}

bool TF_Utama::saveResource(const QString& name, QIODevice& stream) {
  QFile resource(QStringLiteral(":/") + name);
  if (!resource.open(QIODevice::ReadOnly))
    throw std::runtime_error("resource " + name.toStdString() + " not found");
  const QByteArray bytes = resource.readAll();
  if (stream.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write resource " + name.toStdString() + ": " +
                             stream.errorString().toStdString());
  return true;
}

void TF_Utama::sendDebug(const QString& line) { m_debug.sendDebug(line); }

bool TF_Utama::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_cbMenu && event->type() == QEvent::MouseButtonRelease)
    cbMenuMouseUp(static_cast<QMouseEvent*>(event)->button());
  return QWidget::eventFilter(watched, event);
}

void TF_Utama::cbMenuMouseUp(Qt::MouseButton button) {
  countDebugRelease(state().debug, button == Qt::RightButton);
  showDebugSwitch();
}

void TF_Utama::showDebugSwitch() {
  const DebugControls& debug = state().debug;
  if (debug.shown) m_cbxDebug->setVisible(true);  // never hidden again
  m_cbxDebug->setChecked(debug.checked);
}

void TF_Utama::btnStartVBoxClick() {
  if (!isVBoxReady()) {
    m_prompter.showError(QStringLiteral("Error"),
                         QStringLiteral("Tidak dapat menemukan instalasi VirtualBox atau Ovela Server"));
    return;
  }
  try {
    KMod->runCapture('"' + m_vboxPath + QStringLiteral("\" startvm \"Ovela Server\""));
  } catch (const std::exception& e) {
    // A manager that vanished since start-up: said plainly instead of ending the program.
    m_prompter.showError(kGeneralErrorCaption, QString::fromUtf8(e.what()));
  }
}

void TF_Utama::btnJtMonClick() {
  if (!m_monitor) return;
  m_monitor->show();
  m_monitor->raise();
}

void TF_Utama::btnSetDHCPClick() {
  F_DHCP->setIPList(getLocalIPList());
  F_DHCP->exec();
}

bool TF_Utama::FormCloseQuery() {
  // A switch-on still waiting for the site configuration has written and started nothing: the
  // close abandons it (FormClose aborts the fetch) without a question.
  if (KMod->jtwMod && KMod->jtwMod->identRunning()) return true;
  if (!state().webExecutor.checked) return true;
  if (!activePrompter().confirm(QStringLiteral("Ovela Quill"),
                          QStringLiteral("Pelaksana Web sedang aktif, Anda yakin ingin menutup Ovela Quill?")))
    return false;
  m_p80Box->setChecked(false);  // runs cbxP80Change, which asks its own question
  return true;
}

void TF_Utama::FormClose() {
  sendDebug(QStringLiteral("FormClose"));
  // First, so that no fetch that ends meanwhile writes ident.cache or starts lighttpd.
  if (KMod->jtwMod) KMod->jtwMod->abortIdent();
  if (m_srvIPC && m_srvIPC->active()) m_srvIPC->stopServer();
  // Switching auto-relay off is what tells the discovery thread to terminate.
  if (state().autoP.cbxAutoPChecked) m_cbxAutoP->setChecked(false);
  m_autoSrv.stopForClose();  // the program ends next: no responder may outlive it
  if (state().dhcpButtons.btnDHCP.tag == 1) reportingErrors(&TF_Utama::btnDHCPClick);
  if (state().dhcpButtons.btnPXE.tag == 1) reportingErrors(&TF_Utama::btnPXEClick);
}

void TF_Utama::closeOnSignal() {
  m_endingOnSignal = true;
  close();
}

Prompter& TF_Utama::activePrompter() {
  if (!m_endingOnSignal) return m_prompter;
  if (!m_unattended)
    m_unattended = std::make_unique<UnattendedPrompter>([this](const QString& line) { KMod->doLog(line); });
  return *m_unattended;
}

void TF_Utama::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

// Start-up switches: each acts through the control that owns its target.

void TF_Utama::switchAutoRelayOn() {
  state().autoP.cbxAutoPEnabled = true;
  showAutoP();
  m_cbxAutoP->setChecked(true);  // runs cbxAutoPChange
}

QString TF_Utama::prepareDhcp(const QString& localList, const QStringList& values) {
  F_DHCP->setIPList(localList);
  QComboBox* server = F_DHCP->cbServer();
  if (!values.isEmpty()) {
    server->setCurrentIndex(server->findText(values[0], Qt::MatchExactly));
    F_DHCP->cbServerChange();
    if (values.size() > 1) F_DHCP->edNetwork()->setText(values[1]);
    if (values.size() > 2) F_DHCP->edCIDR()->setText(values[2]);
  } else {
    if (server->count() > 0) server->setCurrentIndex(0);
    F_DHCP->cbServerChange();
  }
  return F_DHCP->validate();
}

void TF_Utama::switchWebExecutorOn(const int* port) {
  if (port) state().webExecutor.port = *port;
  m_p80Box->setChecked(true);
}

void TF_Utama::cbxAutoPChange() {
  m_autoSrv.cbxAutoPChange(state().autoP, state().serverIP);
  showAutoP();
}

void TF_Utama::showAutoP() {
  const AutoPControls& autoP = state().autoP;
  const QSignalBlocker quiet(m_cbxAutoP);  // showing is no change of the operator's
  m_cbxAutoP->setChecked(autoP.cbxAutoPChecked);
  m_cbxAutoP->setEnabled(autoP.cbxAutoPEnabled);
  m_btnSetAutoP->setEnabled(autoP.btnSetAutoPEnabled);
  m_lblAutoPPing->setText(autoP.lblAutoPPing);
}

void TF_Utama::btnSetAutoPClick() {
  // The dialog edits the settings file that the web executor reads when it starts.
  AutoPHost host{[this] { return state().serverIP; },
                 [this](const QString& address) {
                   takeAutoRelayAddress(state(), address);
                   showAutoP();
                 },
                 KMod->jtwMod->settingsPath(), [this] { return state().webExecutor.checked; }};
  auto* dialog = new TF_AutoP(std::move(host), m_prompter, this);  // frees itself when closed
  dialog->setIPList(getLocalIPList());
  dialog->exec();
}

void TF_Utama::cbxP80Change() { console::cbxP80Change(*m_p80Box, *KMod->jtwMod, *KMod, activePrompter()); }

}  // namespace console
