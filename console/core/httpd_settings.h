// The section [httpd] of the console's settings file: the operator's own web server directives,
// read and written by a plain INI reader and writer that keeps every other section as it was.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace console {

using HttpdEntries = QList<QPair<QString, QString>>;

// The "key = value" entries of section [httpd] of the console's settings file, in file
// order; values are the raw text after "=" (trimmed), quotes kept. Keys compare without regard to
// case; a repeated key keeps its first place and takes the later value. Entries that could not be
// one directive line of srv.conf (httpdEntryProblem) are left out. Empty when there is no file.
QList<QPair<QString, QString>> loadHttpdSettings(const QString& confPath);

// Replaces section [httpd] by `entries` (trimmed, keyless ones dropped, repeated keys merged as
// above), keeping every other line of the file byte for byte; creates the file when missing.
// The file is written whole or not at all. False, with nothing written, when an entry is refused
// by httpdEntryProblem or the file cannot be read or written.
bool saveHttpdSettings(const QString& confPath, const QList<QPair<QString, QString>>& entries);

// The entries of the settings dialog's text: per line the text before the first "=" is the key,
// the text after it the value, each without blanks and control characters at its ends; lines
// without a key are dropped and a repeated key keeps its first place with the later value.
HttpdEntries parseHttpdLines(const QString& text);

// Why an entry cannot go into srv.conf as exactly one directive, or empty when it can. The key
// must be a directive name (letters, digits, ".", "_", "-"); the value must hold no line break or
// other control character but TAB (common::lineValueFault: DEL, C1, U+2028 and U+2029 too), no
// unclosed quote, no "{", "}" or "$" outside quotes, and no two values in a row without an
// operator between them (where lighttpd would start a second directive).
QString httpdEntryProblem(const QString& key, const QString& value);

// The settings file of a console program: its path with the extension replaced by ".conf".
QString httpdSettingsPath(const QString& programPath);

}  // namespace console
