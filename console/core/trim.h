// Trimming as the console's texts need it: blanks, line breaks and control characters (codes 0..32)
// at both ends go.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <string_view>

#include "common/text.h"

namespace console {

inline QString trimControls(QStringView text) {
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && text[start].unicode() <= ' ') ++start;
  while (end > start && text[end - 1].unicode() <= ' ') --end;
  return text.mid(start, end - start).toString();
}

// The same for bytes (a settings file read as it stands).
inline QByteArray trimControls(QByteArrayView bytes) {
  const std::string_view trimmed = common::trimControls(std::string_view(bytes.data(), bytes.size()));
  return QByteArray(trimmed.data(), static_cast<qsizetype>(trimmed.size()));
}

}  // namespace console
