// The operator's extra web server directives: section [httpd] of the console's settings file.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace console {

// The "key = value" entries of section [httpd] of the console's settings file, in file
// order; values are the raw text after "=" (trimmed), quotes kept.
QList<QPair<QString, QString>> loadHttpdSettings(const QString& confPath);
bool saveHttpdSettings(const QString& confPath, const QList<QPair<QString, QString>>& entries);

}  // namespace console
