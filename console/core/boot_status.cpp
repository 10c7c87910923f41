// Counting boot file requests from status messages and IPC texts.
#include "console/core/boot_status.h"

namespace console {
namespace {

// The caption's number plus one; a caption that is not a number ("---") counts as 0.
void countUp(QString& caption) {
  bool ok = false;
  qint64 value = caption.toLongLong(&ok);
  if (!ok) value = 0;
  caption = QString::number(value + 1);
}

}  // namespace

void BootStatus::copyData(quint64 dataNumber, const QByteArray& data) {
  if (dataNumber != kStatusDataNumber) return;
  qsizetype end = data.indexOf('\0');
  QString text = QString::fromUtf8(end < 0 ? data : data.left(end));
  countUp(text.startsWith('1') ? m_labels->lblPXEOK : m_labels->lblPXEErr);
  m_labels->lblPXEPing = text.mid(1);
}

void BootStatus::ipcMessage(const QString& text) {
  if (text == QLatin1String("TFTPD2")) {
    countUp(m_labels->lblPXEOK);
  } else if (text == QLatin1String("TFTPD1")) {
    countUp(m_labels->lblPXEErr);
  } else if (text.startsWith(QLatin1String("TFTPD0"))) {
    m_labels->lblPXEPing = text.mid(6);
  }
}

}  // namespace console
