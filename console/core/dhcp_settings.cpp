// Reads the operator's choice of the DHCP server's user from the console's settings file.
#include "console/core/dhcp_settings.h"

#include <QSettings>

namespace console {

QString dhcpServiceUser(const QString& confPath) {
  QSettings conf(confPath, QSettings::IniFormat);
  return conf.value(QStringLiteral("dhcp/user")).toString().trimmed();
}

}  // namespace console
