// The auto-relay dialog's address rules: which address Simpan stores, or which error it shows.
#pragma once

#include <QString>

#include <optional>

namespace console {

inline const QString kAutoPErrorCaption = QStringLiteral("Konfigurasi Keliru");
inline const QString kAutoPNoAddress =
    QStringLiteral("Anda belum memilih alamat IP server Ovela Pengelola");
inline const QString kAutoPBadAddress =
    QStringLiteral("Alamat IP server Ovela Pengelola yang Anda masukkan tidak valid");

struct AutoPAddress {
  QString address;  // the address to store when `error` is empty
  QString error;    // the error box's text otherwise
};

// Mode 0 takes the chosen local address as it is (none chosen: an error); mode 1 the typed one
// without blanks and control characters at its ends. Either must have exactly four dot-separated
// parts (a dot at the very end adds none); the parts themselves are not examined. A blank or
// control character inside the address refuses it too: the address goes into URLs and replies.
AutoPAddress checkAutoPAddress(int mode, const std::optional<QString>& chosenItem,
                               const QString& typedText);

}  // namespace console
