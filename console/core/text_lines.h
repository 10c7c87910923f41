// Splitting a text into its lines as the console reads program output, address lists and the
// settings dialog: CR LF, LF and a lone CR each end a line.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace console {

// Every line, empty ones included, as a string list reads a text: a line break at the very end
// makes no empty last line (so an empty text has no lines).
inline QStringList textLines(const QString& text) {
  static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = text.split(kLineBreak);
  if (lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// The parts of a dotted address read the same way, every "." taken as a line break: a dot at
// the very end adds no part.
inline QStringList dottedParts(const QString& address) { return textLines(QString(address).replace('.', '\n')); }

}  // namespace console
