// The DHCP server's configuration file ovl_dhcp.ini, made from the values of the DHCP settings
// dialog: 8 lines for DHCP alone, 11 with network boot, each ended by CR LF.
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

// The file's text. Throws std::invalid_argument when the address list has fewer than 3 entries
// (the dialog never unlocks the buttons with such a list).
QByteArray dhcpIniText(const DhcpSettings& settings, bool networkBoot);

}  // namespace console
