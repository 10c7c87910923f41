// httpdEntryProblem: a settings entry must become exactly one directive line of srv.conf. lighttpd
// reads several directives from one line ("a = 1 b = 2"), so the value is scanned as lighttpd
// tokenises it: a new directive can only start where one value follows another with no operator
// between them, or with a block or condition sign; those, line breaks and open quotes are refused.
// Values that are merely invalid for lighttpd (a = b = c) pass: lighttpd itself refuses those.
#include "console/core/httpd_settings.h"

#include <limits>

#include "common/line_value.h"

namespace console {
namespace {

bool isNameChar(QChar c) {
  return (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('.') ||
         c == QLatin1Char('_') || c == QLatin1Char('-');
}

QString valueProblem(const QString& value) {
  bool afterOperand = false;  // the last token ended a value: a string, a name, a number or ")"
  qsizetype pos = 0;
  while (pos < value.size()) {
    const QChar c = value[pos];
    if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
      ++pos;
      continue;
    }
    const bool startsOperand = c == QLatin1Char('"') || c == QLatin1Char('(') || isNameChar(c);
    if (startsOperand && afterOperand) return QStringLiteral("two values without an operator between them");
    if (c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char('$')) {
      return QStringLiteral("a block or condition sign outside quotes");
    }
    if (c == QLatin1Char('"')) {
      ++pos;
      // As lighttpd reads it: a backslash escapes only a quote right after it.
      while (pos < value.size() && value[pos] != QLatin1Char('"')) {
        pos += (value[pos] == QLatin1Char('\\') && pos + 1 < value.size() && value[pos + 1] == QLatin1Char('"')) ? 2 : 1;
      }
      if (pos >= value.size()) return QStringLiteral("unclosed quote");
      ++pos;
      afterOperand = true;
    } else if (isNameChar(c)) {
      while (pos < value.size() && isNameChar(value[pos])) ++pos;
      afterOperand = true;
    } else {
      afterOperand = c == QLatin1Char(')');
      ++pos;
    }
  }
  return {};
}

}  // namespace

QString httpdEntryProblem(const QString& key, const QString& value) {
  if (key.isEmpty()) return QStringLiteral("no key");
  for (QChar c : key) {
    if (!isNameChar(c)) return QStringLiteral("the key is not a directive name");
  }
  // A TAB is a blank to lighttpd and to the settings file's reader. A long value is written and
  // read whole, so its length is no fault here.
  if (common::lineValueFault(value.toStdString(), std::numeric_limits<std::size_t>::max(), true))
    return QStringLiteral("a line break or control character in the value");
  return valueProblem(value);
}

}  // namespace console
