// Reads section [httpd] as plain INI text: lighttpd's string values keep their double quotes,
// which an INI reader that unquotes values would lose.
#include "console/core/httpd_settings.h"

#include <QFile>
#include <QStringList>

namespace console {

QList<QPair<QString, QString>> loadHttpdSettings(const QString& confPath) {
  QList<QPair<QString, QString>> entries;
  QFile file(confPath);
  if (!file.open(QIODevice::ReadOnly)) return entries;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  bool inSection = false;
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      inSection = line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("httpd"), Qt::CaseInsensitive) == 0;
      continue;
    }
    if (!inSection) continue;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals <= 0) continue;
    const QString key = line.left(equals).trimmed();
    if (key.isEmpty()) continue;
    entries.append({key, line.mid(equals + 1).trimmed()});
  }
  return entries;
}

bool saveHttpdSettings(const QString& confPath, const QList<QPair<QString, QString>>& entries) {
  // Written by the web server settings dialog; this module only reads the section.
  Q_UNUSED(confPath);
  Q_UNUSED(entries);
  return false;
}

}  // namespace console
