// httpdEntryProblem: a key must be a directive name and a value exactly one lighttpd value, so
// that a settings entry becomes exactly one directive line of srv.conf.
#include "console/core/httpd_settings.h"

namespace console {
namespace {

bool isNameStart(QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; }
bool isNameChar(QChar c) {
  return isNameStart(c) || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-');
}

// A recursive-descent reader of one lighttpd value:
//   value := term { "+" term }
//   term  := "quoted text" | digits | name | "(" [ item { "," item } [","] ] ")"
//   item  := value [ "=>" value ]
class ValueReader {
 public:
  explicit ValueReader(const QString& text) : m_text(text) {}

  // Empty when the whole text is one value, else what is wrong.
  QString check() {
    skipBlanks();
    if (!readValue()) return m_problem;
    skipBlanks();
    if (m_pos != m_text.size()) return QStringLiteral("more than one value");
    return {};
  }

 private:
  bool fail(const char* problem) {
    if (m_problem.isEmpty()) m_problem = QString::fromLatin1(problem);
    return false;
  }
  void skipBlanks() {
    while (m_pos < m_text.size() && (m_text[m_pos] == QLatin1Char(' ') || m_text[m_pos] == QLatin1Char('\t'))) ++m_pos;
  }
  bool at(char c) const { return m_pos < m_text.size() && m_text[m_pos] == QLatin1Char(c); }
  bool atText(const char* word) const { return m_text.mid(m_pos).startsWith(QLatin1String(word)); }

  bool readValue() {
    if (!readTerm()) return false;
    for (;;) {
      skipBlanks();
      if (!at('+')) return true;
      ++m_pos;
      skipBlanks();
      if (!readTerm()) return false;
    }
  }

  bool readTerm() {
    if (m_pos >= m_text.size()) return fail("a value is missing");
    if (at('"')) return readQuoted();
    if (at('(')) return readList();
    if (!isNameStart(m_text[m_pos])) return fail("unexpected character");
    while (m_pos < m_text.size() && isNameChar(m_text[m_pos])) ++m_pos;
    return true;
  }

  bool readQuoted() {
    ++m_pos;  // opening quote
    while (m_pos < m_text.size()) {
      const QChar c = m_text[m_pos++];
      if (c == QLatin1Char('"')) return true;
      // As lighttpd reads it: a backslash escapes only a quote right after it.
      if (c == QLatin1Char('\\') && at('"')) ++m_pos;
    }
    return fail("unclosed quote");
  }

  bool readList() {
    ++m_pos;  // "("
    skipBlanks();
    while (!at(')')) {
      if (!readValue()) return false;
      skipBlanks();
      if (atText("=>")) {
        m_pos += 2;
        skipBlanks();
        if (!readValue()) return false;
        skipBlanks();
      }
      if (at(',')) {
        ++m_pos;
        skipBlanks();
      } else if (!at(')')) {
        return fail("a list needs \",\" between its items and \")\" at its end");
      }
    }
    ++m_pos;  // ")"
    return true;
  }

  const QString& m_text;
  qsizetype m_pos = 0;
  QString m_problem;
};

}  // namespace

QString httpdEntryProblem(const QString& key, const QString& value) {
  if (key.isEmpty()) return QStringLiteral("no key");
  for (QChar c : key) {
    if (!isNameChar(c)) return QStringLiteral("the key is not a directive name");
  }
  for (QChar c : value) {
    if (c.unicode() < 32 && c != QLatin1Char('\t')) {
      return QStringLiteral("a line break or control character in the value");
    }
  }
  if (value.isEmpty()) return {};
  return ValueReader(value).check();
}

}  // namespace console
