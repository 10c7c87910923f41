// The DHCP settings dialog: controls, class defaults and the settings check.
#include "console/ui/tf_dhcp.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/core/prompter.h"
#include "console/core/text_lines.h"

namespace console {

// A modal tool window; it does not set WA_DeleteOnClose, so closing only hides it and the chosen
// address and range stay.
TF_DHCP::TF_DHCP(Prompter& prompter, QWidget* owner)
    : CentredDialog(owner, Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_prompter(prompter) {
  setObjectName("F_DHCP");
  setWindowTitle(QStringLiteral("Konfigurasi DHCP Server"));
  setModal(true);

  m_cbServer = new QComboBox(this);
  m_cbServer->setObjectName("cbServer");
  m_cbServer->addItem(QStringLiteral("192.168.16.1"));
  // The one address is offered but not chosen, so the network fields keep their defaults until the
  // operator picks one.
  m_cbServer->setCurrentIndex(-1);
  m_edNetwork = new QLineEdit(QStringLiteral("0.0.0.0"), this);
  m_edNetwork->setObjectName("edNetwork");
  m_edCIDR = new QLineEdit(QStringLiteral("24"), this);
  m_edCIDR->setObjectName("edCIDR");
  m_sbSimpan = new QToolButton(this);
  m_sbSimpan->setObjectName("sbSimpan");
  m_sbSimpan->setText(QStringLiteral("Simpan"));
  m_sbSimpan->setAutoRaise(true);  // a flat speed button

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("IP Server"), m_cbServer);
  form->addRow(QStringLiteral("IP Network"), m_edNetwork);
  form->addRow(QStringLiteral("CIDR"), m_edCIDR);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(m_sbSimpan, 0, Qt::AlignRight);
  setFixedWidth(300);

  // The operator's choice only: a choice made in code runs cbServerChange when it wants it.
  connect(m_cbServer, &QComboBox::activated, this, &TF_DHCP::cbServerChange);
  connect(m_sbSimpan, &QToolButton::clicked, this, &TF_DHCP::sbSimpanClick);
}

void TF_DHCP::enableMainButtons(bool on) {
  // Does nothing until setServerButtonsSwitch has been called.
  if (m_enableServerButtons) m_enableServerButtons(on);
}

void TF_DHCP::setIPList(const QString& text) {
  // Read before the list is cleared, since clear drops the choice.
  const QString chosen = m_cbServer->currentIndex() >= 0 ? m_cbServer->currentText() : QString();
  const QStringList items = textLines(text);
  // Keeps clear and addItems from emitting the combo's signals while the list is rebuilt.
  QSignalBlocker quiet(m_cbServer);
  m_cbServer->clear();
  m_cbServer->addItems(items);
  m_cbServer->setCurrentIndex(chosen.isEmpty() ? -1 : m_cbServer->findText(chosen, Qt::MatchExactly));
}

void TF_DHCP::cbServerChange() {
  QString network;
  QString cidr;
  // The fields stay as they are when classDefaults gives no defaults for the address, an empty one
  // included.
  if (!classDefaults(m_cbServer->currentIndex() >= 0 ? m_cbServer->currentText() : QString(),
                     network, cidr))
    return;
  m_edNetwork->setText(network);
  m_edCIDR->setText(cidr);
}

QString TF_DHCP::validate() {
  // Locked first and unlocked only on success, so a failed check leaves both buttons locked and
  // m_addrList holding the range of the last valid check.
  enableMainButtons(false);
  const QString server = m_cbServer->currentIndex() >= 0 ? m_cbServer->currentText() : QString();
  DhcpCheck check = checkDhcpSettings(server, m_edNetwork->text(), m_edCIDR->text());
  // The rewritten network is shown even when the check then fails.
  if (check.networkRewritten) m_edNetwork->setText(check.networkText);
  if (!check.message.isEmpty()) return check.message;
  m_addrList = check.addrList;
  enableMainButtons(true);
  return {};
}

void TF_DHCP::sbSimpanClick() {
  // On an error the dialog stays open; accept ends the modal run with Accepted.
  const QString message = validate();
  if (!message.isEmpty()) {
    m_prompter.showError(QStringLiteral("Konfigurasi Keliru"), message);
    return;
  }
  accept();
}

}  // namespace console
