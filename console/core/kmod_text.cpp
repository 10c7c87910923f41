// TKMod's value-to-text utilities: getStrValue, getSizeStr, getBin2Dec and getDec2Bin.
#include <array>
#include <exception>
#include <stdexcept>

#include "console/core/kmod.h"
#include "console/core/trim.h"

namespace console {

// Converts between values and text. getStrValue walks the text line by line, where a line ends at
// CR, LF or CR LF, and returns the text after the first colon of the first line that begins with
// `key`, passed through trimControls. getSizeStr divides a byte count by 1024 until it is below
// 1024, rounding each step. getBin2Dec and getDec2Bin turn digit strings into numbers and back.
// The three routines that use try catch their std::exception, log it through doLog and return an
// empty string or 0.
QString TKMod::getStrValue(const QString& text, const QString& key) {
  try {
    if (key.isEmpty()) return {};
    qsizetype start = 0;
    // The `<=` also visits the empty line after a final separator; an empty text is one empty
    // line.
    while (start <= text.size()) {
      qsizetype end = start;
      while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
      QStringView line = QStringView(text).mid(start, end - start);
      if (line.startsWith(key)) {
        qsizetype colon = line.indexOf(':');
        // A matching line without a colon gives the whole line, key included.
        return trimControls(colon < 0 ? line : line.mid(colon + 1));
      }
      if (end >= text.size()) break;
      // CR LF counts as one separator: for "a\r\nb" the first line ends at 1, and the next starts
      // at 3.
      start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return {};
  } catch (const std::exception& e) {
    doLog(QStringLiteral("Quill getStrValue Exception: ") + QString::fromUtf8(e.what()));
    return {};
  }
}

QString TKMod::getSizeStr(qint64 bytes) {
  static const std::array<const char*, 6> kUnits{" Byte", " kB", " MB", " GB", " TB", " PB"};
  qint64 value = bytes;
  std::size_t divisions = 0;
  while (value > 1023) {
    ++divisions;
    qint64 quotient = value / 1024;
    qint64 remainder = value % 1024;
    // Halves round to even: 1536 gives 2 kB, 2560 gives 2 kB. Rounding can reach 1024, as for
    // 1048064, and the loop then divides again, giving 1 MB.
    if (remainder > 512 || (remainder == 512 && quotient % 2 == 1)) ++quotient;
    value = quotient;
  }
  // Only counts of 1024 PB or more use up the units and give an empty string. Negative counts skip
  // the loop, so -5 gives "-5 Byte".
  if (divisions >= kUnits.size()) return {};
  return QString::number(value) + kUnits[divisions];
}

qint64 TKMod::getBin2Dec(const QString& digits) {
  try {
    // Horner's rule gives the same sum of digit times 2^position, and shows an overflow.
    qint64 value = 0;
    for (QChar c : digits) {
      if (c < '0' || c > '9')
        throw std::invalid_argument("'" + QString(c).toStdString() + "' is not a decimal digit");
      // Horner's rule with base 2: "101" gives ((0*2+1)*2+0)*2+1 = 5. A step past qint64's range
      // throws out_of_range.
      if (__builtin_mul_overflow(value, qint64{2}, &value) ||
          __builtin_add_overflow(value, qint64{c.unicode() - '0'}, &value))
        throw std::out_of_range("'" + digits.toStdString() + "' is too large");
    }
    return value;
  } catch (const std::exception& e) {
    doLog(QStringLiteral("getBin2Dec Exception: ") + QString::fromUtf8(e.what()));
    return 0;
  }
}

QString TKMod::getDec2Bin(int value) {
  try {
    if (value < 0) throw std::invalid_argument(std::to_string(value) + " is negative");
    QString digits;
    while (value > 1) {
      digits.prepend(QChar(u'0' + value % 2));
      value /= 2;
    }
    digits.prepend(QChar(u'0' + value));
    while (digits.size() < 8) digits.prepend(u'0');
    return digits;
  } catch (const std::exception& e) {
    doLog(QStringLiteral("getDec2Bin Exception: ") + QString::fromUtf8(e.what()));
    return {};
  }
}

}  // namespace console
