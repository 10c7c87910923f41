// TF_AutoP: the two modes, the preselection of the current address, and Simpan's checks.
#include "console/ui/tf_autop.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

#include "console/core/auto_srv_address.h"
#include "console/core/prompter.h"
#include "console/ui/pictures.h"
#include "console/ui/tf_confjtw.h"

namespace console {

TF_AutoP::TF_AutoP(AutoPHost host, Prompter& prompter, QWidget* owner)
    : CentredDialog(owner, Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint),
      m_host(std::move(host)),
      m_prompter(prompter) {
  setObjectName(QStringLiteral("F_AutoP"));
  setWindowTitle(QStringLiteral("Konfigurasi Auto Pelaksana"));
  setAttribute(Qt::WA_DeleteOnClose);  // FormClose: freed when closed
  // 317 x 190: the 146 px banner plus the 44 px strip below it.
  setFixedSize(317, 190);

  auto* picture = new QLabel(this);
  picture->setGeometry(0, 0, 317, 146);
  picture->setPixmap(pictures::bannerPicture(QSize(317, 146)));

  auto* serverLabel = new QLabel(QStringLiteral("Ovela Server"), this);
  serverLabel->setGeometry(16, 40, 120, 18);
  m_cbServer = new QComboBox(this);
  m_cbServer->setObjectName(QStringLiteral("cbServer"));
  m_cbServer->addItems({QStringLiteral("Komputer ini sebagai Ovela Server"),
                        QStringLiteral("Relay ke komputer lain")});
  m_cbServer->setCurrentIndex(0);
  m_cbServer->setGeometry(16, 58, 285, 24);

  auto* ipLabel = new QLabel(QStringLiteral("IP Server"), this);
  ipLabel->setGeometry(16, 88, 120, 18);
  m_cbServerIP = new QComboBox(this);
  m_cbServerIP->setObjectName(QStringLiteral("cbServerIP"));
  m_cbServerIP->setGeometry(16, 106, 285, 24);
  // The line edit takes the combo's place at (16, 106); cbServerChange shows exactly one of the
  // two, and the edit starts hidden because mode 0 starts chosen.
  m_edServerIP = new QLineEdit(QStringLiteral("192.168.16.0"), this);
  m_edServerIP->setObjectName(QStringLiteral("edServerIP"));
  m_edServerIP->setGeometry(16, 106, 285, 24);
  m_edServerIP->hide();
  for (QLabel* label : {serverLabel, ipLabel}) label->setStyleSheet(QStringLiteral("color: white"));

  auto* strip = new QFrame(this);
  strip->setGeometry(0, 146, 317, 44);
  strip->setStyleSheet(QStringLiteral("background: #77bbff"));
  m_sbConf = new QToolButton(strip);
  m_sbConf->setObjectName(QStringLiteral("sbConf"));
  m_sbConf->setAutoRaise(true);
  m_sbConf->setToolTip(QStringLiteral("Pengaturan tingkat lanjut"));
  m_sbConf->setText(QStringLiteral("..."));
  m_sbConf->setGeometry(8, 8, 29, 29);
  m_sbSimpan = new QToolButton(strip);
  m_sbSimpan->setObjectName(QStringLiteral("sbSimpan"));
  m_sbSimpan->setAutoRaise(true);
  m_sbSimpan->setText(QStringLiteral("Simpan"));
  m_sbSimpan->setGeometry(214, 8, 95, 29);

  // currentIndexChanged also fires when code changes the mode, as setIPList does.
  connect(m_cbServer, &QComboBox::currentIndexChanged, this, [this] { cbServerChange(); });
  connect(m_sbSimpan, &QToolButton::clicked, this, [this] { sbSimpanClick(); });
  connect(m_sbConf, &QToolButton::clicked, this, [this] { sbConfClick(); });
}

void TF_AutoP::setIPList(const QString& list) {
  m_cbServerIP->clear();
  // CRLF is listed before LF and CR, so a Windows line break splits once; empty lines are skipped
  // either way.
  for (const QString& line : list.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
    if (!line.isEmpty()) m_cbServerIP->addItem(line);
  }
  // Clears the choice, so nothing stays chosen when the server address is empty.
  m_cbServerIP->setCurrentIndex(-1);
  const QString current = m_host.serverIP();
  if (current.isEmpty()) return;
  const int found = m_cbServerIP->findText(current, Qt::MatchExactly);
  if (found >= 0) {
    m_cbServerIP->setCurrentIndex(found);
    return;
  }
  m_edServerIP->setText(current);
  m_cbServer->setCurrentIndex(1);
  cbServerChange();
}

void TF_AutoP::cbServerChange() {
  m_cbServerIP->setVisible(m_cbServer->currentIndex() == 0);
  // isHidden reads the flag set just above, which holds even before the dialog is shown, when
  // isVisible would be false for both controls.
  m_edServerIP->setVisible(m_cbServerIP->isHidden());
}

void TF_AutoP::sbSimpanClick() {
  std::optional<QString> chosen;
  // With no address picked, no value is passed at all rather than an empty text.
  if (m_cbServerIP->currentIndex() >= 0) chosen = m_cbServerIP->currentText();
  const AutoPAddress checked =
      checkAutoPAddress(m_cbServer->currentIndex() == 0 ? 0 : 1, chosen, m_edServerIP->text());
  // On an error the box is shown and the dialog stays open with the entries as they are.
  if (!checked.error.isEmpty()) {
    m_prompter.showError(kAutoPErrorCaption, checked.error);
    return;
  }
  // The host is told before accept, since accept closes the dialog and, with WA_DeleteOnClose,
  // frees it.
  m_host.addressChosen(checked.address);
  accept();
}

void TF_AutoP::sbConfClick() {
  // The child is owned by this dialog and frees itself when closed; p80Checked goes as a function,
  // so its save reads the switch as it is then.
  auto* conf = new TF_ConfJTW(m_host.confPath, m_host.p80Checked, m_prompter, this);
  conf->exec();
}

}  // namespace console
