// Builds the text of ovl_dhcp.ini line by line.
#include "console/core/dhcp_ini.h"

#include <stdexcept>

namespace console {

QByteArray dhcpIniText(const DhcpSettings& settings, bool networkBoot) {
  if (settings.addrList.size() < 3) throw std::invalid_argument("the DHCP address list is not set");
  QStringList lines = {
      QStringLiteral("[LISTEN_ON]"),
      settings.server,
      QStringLiteral("[LOGGING]"),
      QStringLiteral("LogLevel=None"),
      QStringLiteral("[RANGE_SET]"),
      "DHCPRange=" + settings.addrList.at(0) + "-" + settings.addrList.last(),
      "SubnetMask=" + settings.addrList.at(2),
      QStringLiteral("AddressTime=360"),
  };
  if (networkBoot) {
    lines << "NextServer=" + settings.server << "TFTPServerName=" + settings.server
          << QStringLiteral("BootFileOption=pxelinux.0");
  }
  QByteArray text;
  for (const QString& line : lines) text += line.toUtf8() + "\r\n";
  return text;
}

}  // namespace console
