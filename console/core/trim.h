// Trimming as the console's texts need it: blanks, line breaks and control characters (codes 0..32)
// at both ends go.
#pragma once

#include <QString>
#include <QStringView>

namespace console {

inline QString trimControls(QStringView text) {
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && text[start].unicode() <= ' ') ++start;
  while (end > start && text[end - 1].unicode() <= ' ') --end;
  return text.mid(start, end - start).toString();
}

}  // namespace console
