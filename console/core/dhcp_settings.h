// The DHCP server's settings as the console holds them: the settings dialog's values after a
// successful check, and the operator's choice of the user the server runs as. The INI made from
// them is dhcp::formatIni's, beside the launcher's reader.
#pragma once

#include <QString>

namespace console {

// The dialog's chosen server address (cbServer) and the range it computed: entry 0 of its address
// list (the lowest address handed out), the last entry (the highest) and entry 2 (the mask).
struct DhcpDialogValues {
  QString server;
  QString rangeFirst;
  QString rangeLast;
  QString subnetMask;
};

// The operator's choice of that user: key "user" of section [dhcp] of the console's settings
// file, trimmed; empty when the file or the key is missing.
QString dhcpServiceUser(const QString& confPath);

}  // namespace console
