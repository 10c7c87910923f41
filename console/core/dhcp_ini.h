// The DHCP server's configuration file ovl_dhcp.ini, made from the values of the DHCP settings
// dialog: 8 lines for DHCP alone, 11 with network boot, each ended by CR LF; two more when the
// operator names the user the DHCP server runs as.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace console {

// What the DHCP settings dialog holds after a successful check: the chosen server address and
// the address list (entry 0 the range's lowest address, entry 1 the broadcast, entry 2 the
// mask, the last entry the range's highest address handed out).
struct DhcpSettings {
  QString server;
  QStringList addrList;
};

// The file's text. A non-empty `serviceUser` adds the section "[SERVICE]" with "User=" that
// name: the user the DHCP server runs as. Throws std::invalid_argument when the address list has
// fewer than 3 entries (the dialog never unlocks the buttons with such a list) or the user is not
// a plain name (letters, digits, ".", "_", "-").
QByteArray dhcpIniText(const DhcpSettings& settings, bool networkBoot, const QString& serviceUser = {});

// The operator's choice of that user: key "user" of section [dhcp] of the console's settings
// file, trimmed; empty when the file or the key is missing.
QString dhcpServiceUser(const QString& confPath);

}  // namespace console
