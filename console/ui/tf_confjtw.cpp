// TF_ConfJTW: load the [httpd] section as text lines, check and save them back.
#include "console/ui/tf_confjtw.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include "console/core/httpd_settings.h"
#include "console/core/prompter.h"
#include "console/ui/pictures.h"

namespace console {
namespace {

// Shared by the window title and the restart hint box.
const QString kCaption = QStringLiteral("Konfigurasi Server Pelaksana Web");
const QString kErrorCaption = QStringLiteral("Konfigurasi Keliru");
// Shown after a save only while the web executor is on.
const QString kRestartHint = QStringLiteral(
    "Anda harus menghidupkan ulang Ovela Pelaksana Web untuk mengaktifkan konfigurasi yang baru");

}  // namespace

TF_ConfJTW::TF_ConfJTW(const QString& confPath, std::function<bool()> p80Checked,
                       Prompter& prompter, QWidget* owner)
    : CentredDialog(owner, Qt::Tool | Qt::WindowCloseButtonHint),
      m_confPath(confPath),
      m_p80Checked(std::move(p80Checked)),
      m_prompter(prompter) {
  setObjectName(QStringLiteral("F_ConfJTW"));
  setWindowTitle(kCaption);
  setAttribute(Qt::WA_DeleteOnClose);  // FormClose: freed when closed
  setFixedSize(437, 286);  // a tool window's border: not sizeable

  auto* image = new QLabel(this);
  image->setObjectName(QStringLiteral("Image1"));
  // The 240 px banner and the 47 px bar starting at 239 overlap by one pixel and together fill the
  // 286 px height.
  image->setGeometry(0, 0, 437, 240);
  image->setScaledContents(true);
  image->setPixmap(pictures::bannerPicture(QSize(437, 240)));
  auto* title = new QLabel(QStringLiteral("Konfigurasi Server (tingkat lanjut)"), this);
  title->setObjectName(QStringLiteral("Label1"));
  title->setStyleSheet(QStringLiteral("color: white"));
  title->move(16, 16);

  m_mmConf = new QPlainTextEdit(this);
  m_mmConf->setObjectName(QStringLiteral("mmConf"));
  m_mmConf->setGeometry(16, 40, 406, 187);
  // No wrapping keeps each directive on one visual line, matching the one-directive-per-line text.
  m_mmConf->setLineWrapMode(QPlainTextEdit::NoWrap);

  auto* bar = new QFrame(this);
  bar->setObjectName(QStringLiteral("Panel3"));
  bar->setGeometry(0, 239, 437, 47);
  // The selector names Panel3, so the background and border stay on the bar and do not spread to
  // the Simpan button inside it.
  bar->setStyleSheet(QStringLiteral("QFrame#Panel3 { background: #ffbb77; border-top: 1px solid gray; }"));
  m_sbSimpan = new QToolButton(bar);
  m_sbSimpan->setObjectName(QStringLiteral("sbSimpan"));
  m_sbSimpan->setAutoRaise(true);
  m_sbSimpan->setText(QStringLiteral("Simpan"));
  m_sbSimpan->setIcon(QIcon(pictures::saveGlyph()));
  m_sbSimpan->setIconSize(QSize(16, 16));
  m_sbSimpan->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  m_sbSimpan->setGeometry(334, 9, 95, 29);
  connect(m_sbSimpan, &QToolButton::clicked, this, [this] { sbSimpanClick(); });

  // FormCreate: one "key = value" line per directive, in file order.
  QStringList lines;
  // Key and value are joined with " = ", e.g. key port and value 8080 give the line "port = 8080".
  for (const auto& [key, value] : loadHttpdSettings(m_confPath)) lines << key + " = " + value;
  m_mmConf->setPlainText(lines.join(QLatin1Char('\n')));
}

void TF_ConfJTW::sbSimpanClick() {
  const HttpdEntries entries = parseHttpdLines(m_mmConf->toPlainText());
  // Stops at the first entry with a problem, before anything is written, so the file changes only
  // when every line passes.
  for (const auto& [key, value] : entries) {
    if (httpdEntryProblem(key, value).isEmpty()) continue;
    m_prompter.showError(
        kErrorCaption,
        QStringLiteral("Baris \"%1 = %2\" tidak dapat dipakai: nilainya harus satu nilai "
                       "(teks dalam tanda kutip, angka, nama, atau daftar dalam kurung).")
            .arg(key, value));
    return;
  }
  if (!saveHttpdSettings(m_confPath, entries)) {
    m_prompter.showError(kErrorCaption,
                         QStringLiteral("Berkas %1 tidak dapat ditulis.").arg(m_confPath));
    return;
  }
  // Asked now, so a switch changed while the dialog was open counts; a host that gave no function
  // gets no hint.
  if (m_p80Checked && m_p80Checked()) {
    // The answer is ignored; the box only informs.
    m_prompter.ask(kCaption, kRestartHint, PromptIcon::Information, PromptButtons::Ok);
  }
  // close frees the dialog through WA_DeleteOnClose, so nothing may follow it.
  close();
}

}  // namespace console
