// The boot file server's reports as the console shows them: granted and refused counters and
// the last client's address, fed by boot status messages (data number 200) and IPC texts.
#pragma once

#include <QByteArray>
#include <QString>

#include "console/core/console_state.h"

namespace console {

class BootStatus {
 public:
  static constexpr quint64 kStatusDataNumber = 200;

  // Counts into labels of its own (tests, tools) or into the console state's.
  BootStatus() : m_labels(&m_ownLabels) {}
  explicit BootStatus(BootLabels& labels) : m_labels(&labels) {}
  BootStatus(const BootStatus&) = delete;
  BootStatus& operator=(const BootStatus&) = delete;

  // All three labels back to "---" (done when the boot file server starts).
  void reset() { *m_labels = BootLabels{}; }

  // A WM_COPYDATA message: data number 200 counts "1..." as granted and anything else as
  // refused and shows the text after its first character as the client; other data numbers
  // change nothing. The data is read up to its first zero byte. Every such message is handled:
  // the window answers it and does not pass it on.
  void copyData(quint64 dataNumber, const QByteArray& data);

  // An IPC text: "TFTPD2" counts granted, "TFTPD1" refused, "TFTPD0"+text sets the client;
  // anything else is ignored.
  void ipcMessage(const QString& text);

  const BootLabels& labels() const { return *m_labels; }

 private:
  BootLabels m_ownLabels;
  BootLabels* m_labels;
};

}  // namespace console
