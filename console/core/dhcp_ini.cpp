// Builds the text of ovl_dhcp.ini line by line.
#include "console/core/dhcp_ini.h"

#include <QRegularExpression>
#include <QSettings>

#include <stdexcept>

namespace console {

QByteArray dhcpIniText(const DhcpSettings& settings, bool networkBoot, const QString& serviceUser) {
  if (settings.addrList.size() < 3) throw std::invalid_argument("the DHCP address list is not set");
  // The pattern also matches the empty string, so an empty user passes and adds no [SERVICE]
  // section below.
  static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9._-]*$"));
  if (!plainName.match(serviceUser).hasMatch())
    throw std::invalid_argument("the DHCP server's user is not a user name: " + serviceUser.toStdString());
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
  if (!serviceUser.isEmpty()) lines << QStringLiteral("[SERVICE]") << "User=" + serviceUser;
  QByteArray text;
  // Every line, the last one included, ends in CR LF.
  for (const QString& line : lines) text += line.toUtf8() + "\r\n";
  return text;
}

QString dhcpServiceUser(const QString& confPath) {
  QSettings conf(confPath, QSettings::IniFormat);
  // A missing file or key gives an empty QVariant, whose text is empty.
  return conf.value(QStringLiteral("dhcp/user")).toString().trimmed();
}

}  // namespace console
