// A plain INI reader and writer for section [httpd]: values are the raw text after "=", and
// every line outside that section is written back byte for byte.
#include "console/core/httpd_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

#include "common/log.h"
#include "console/core/text_lines.h"
#include "console/core/trim.h"

namespace console {
namespace {

const QByteArray kSection = QByteArrayLiteral("httpd");

// One line of the file: its bytes and the line break that ended it ("" for a last line without).
struct RawLine {
  QByteArray text;
  QByteArray lineBreak;
};

// CR LF, LF and a lone CR all end a line, so no line break can stay inside a value.
QList<RawLine> splitLines(const QByteArray& data) {
  QList<RawLine> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < data.size(); ++i) {
    if (data[i] != '\n' && data[i] != '\r') continue;
    const qsizetype breakSize = (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ? 2 : 1;
    lines.append({data.mid(start, i - start), data.mid(i, breakSize)});
    i += breakSize - 1;
    start = i + 1;
  }
  if (start < data.size()) lines.append({data.mid(start), {}});
  return lines;
}

// The section a header line opens ("[name]", blanks allowed around), or nothing.
std::optional<QByteArray> sectionName(const QByteArray& line) {
  const QByteArray trimmed = trimControls(line);
  if (!trimmed.startsWith('[')) return std::nullopt;
  const qsizetype close = trimmed.indexOf(']');
  if (close < 0) return std::nullopt;
  return trimControls(QByteArrayView(trimmed).sliced(1, close - 1));
}

bool isHttpdSection(const QByteArray& name) { return name.compare(kSection, Qt::CaseInsensitive) == 0; }

// Adds key=value; a key already there (compared without case) keeps its place and spelling.
void putEntry(HttpdEntries& entries, const QString& key, const QString& value) {
  for (auto& entry : entries) {
    if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
      entry.second = value;
      return;
    }
  }
  entries.append({key, value});
}

// Trimmed, keyless entries dropped, repeated keys merged.
HttpdEntries normalised(const HttpdEntries& entries) {
  HttpdEntries result;
  for (const auto& [key, value] : entries) {
    const QString cleanKey = trimControls(key);
    if (cleanKey.isEmpty()) continue;
    putEntry(result, cleanKey, trimControls(value));
  }
  return result;
}

}  // namespace

QString httpdSettingsPath(const QString& programPath) {
  const QFileInfo program(programPath);
  return program.dir().filePath(program.completeBaseName() + QStringLiteral(".conf"));
}

HttpdEntries parseHttpdLines(const QString& text) {
  HttpdEntries entries;
  for (const QString& line : textLines(text)) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) continue;
    const QString key = trimControls(line.left(equals));
    if (key.isEmpty()) continue;
    putEntry(entries, key, trimControls(line.mid(equals + 1)));
  }
  return entries;
}

QList<QPair<QString, QString>> loadHttpdSettings(const QString& confPath) {
  QFile file(confPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  HttpdEntries entries;
  bool inHttpd = false;
  // Every [httpd] section counts, so a file with the section twice loses none of its keys.
  for (const RawLine& line : splitLines(file.readAll())) {
    if (const auto name = sectionName(line.text)) {
      inHttpd = isHttpdSection(*name);
      continue;
    }
    if (!inHttpd) continue;
    const QByteArray trimmed = trimControls(line.text);
    if (trimmed.startsWith(';') || trimmed.startsWith('#')) continue;  // comments
    const qsizetype equals = trimmed.indexOf('=');
    if (equals <= 0) continue;
    const QString key = QString::fromUtf8(trimControls(QByteArrayView(trimmed).first(equals)));
    const QString value = QString::fromUtf8(trimControls(QByteArrayView(trimmed).sliced(equals + 1)));
    if (key.isEmpty()) continue;
    if (const QString problem = httpdEntryProblem(key, value); !problem.isEmpty()) {
      common::doLog("loadHttpdSettings: " + key.toStdString() + " left out: " + problem.toStdString());
      continue;
    }
    putEntry(entries, key, value);
  }
  return entries;
}

bool saveHttpdSettings(const QString& confPath, const QList<QPair<QString, QString>>& entries) {
  const HttpdEntries clean = normalised(entries);
  for (const auto& [key, value] : clean) {
    if (!httpdEntryProblem(key, value).isEmpty()) return false;
  }
  QByteArray oldData;
  QFile oldFile(confPath);
  if (oldFile.exists()) {
    if (!oldFile.open(QIODevice::ReadOnly)) return false;  // never overwrite what we cannot read
    oldData = oldFile.readAll();
    oldFile.close();
  }
  // Every line outside [httpd] stays as it was; the section goes and is written anew at the end.
  QByteArray lineBreak = oldData.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
  QByteArray out;
  bool inHttpd = false;
  QByteArray lastBreak = "\n";
  for (const RawLine& line : splitLines(oldData)) {
    if (const auto name = sectionName(line.text)) inHttpd = isHttpdSection(*name);
    if (inHttpd) continue;
    out += line.text + line.lineBreak;
    lastBreak = line.lineBreak;
  }
  if (!clean.isEmpty()) {
    if (!out.isEmpty() && lastBreak.isEmpty()) out += lineBreak;
    out += "[" + kSection + "]" + lineBreak;
    for (const auto& [key, value] : clean) out += key.toUtf8() + "=" + value.toUtf8() + lineBreak;
  }
  QSaveFile file(confPath);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(out) != out.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace console
