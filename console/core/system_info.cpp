// Reads the processor, memory and OS facts of this computer for the information page.
#include "console/core/system_info.h"

#include <sys/utsname.h>

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace console {
namespace {

// The value after `key` (up to the first ':' or '=') of the first line that has it.
QString fieldOf(const QString& path, const QString& key, QChar separator) {
  QFile file(path);
  // An unreadable file gives the same empty result as a missing key.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QTextStream in(&file);
  QString line;
  while (in.readLineInto(&line)) {
    const qsizetype at = line.indexOf(separator);
    // The key is compared after trimming and the split is at the first separator, so "model
    // name\t: X" matches "model name", and "A=b=c" under '=' gives "b=c".
    if (at < 0 || line.left(at).trimmed() != key) continue;
    // Returning at the first match means that in a cpuinfo text only the first processor's line is
    // read.
    return line.mid(at + 1).trimmed();
  }
  return {};
}

}  // namespace

QString windowsName(int major, int minor, const QString& registryCurrentVersion,
                    const QString& registryBuild, const QString& unchanged) {
  struct Entry {
    int major, minor;
    const char* name;
  };
  static const Entry kNames[] = {
      {4, 0, "Windows 95"},    {4, 10, "Windows 98"},         {4, 90, "Windows ME"},
      {5, 0, "Windows 2000"},  {5, 1, "Windows XP"},          {5, 2, "Windows XP (64 bit)"},
      {6, 0, "Windows Vista"}, {6, 1, "Windows 7"},           {6, 2, "Windows 8"},
      {6, 3, "Windows 8.1"},   {10, 0, "Windows 10"},
  };
  // Both numbers must match an entry exactly; a pair absent from the table, such as 6.4, falls
  // through to `unchanged`.
  for (const Entry& entry : kNames) {
    if (entry.major != major || entry.minor != minor) continue;
    // Example: 6.2 with registry "6.3" and build "19045" gives Windows 10; build "9600" or a build
    // that is not a number falls through to the entry's "Windows 8".
    if (major == 6 && minor == 2 && registryCurrentVersion == "6.3") {
      bool ok = false;
      const int build = registryBuild.toInt(&ok);
      if (ok && build > 10239) return QStringLiteral("Windows 10");
    }
    return QString::fromLatin1(entry.name);
  }
  return unchanged;
}

QString cpuDescription(const QString& cpuinfoPath) {
  return fieldOf(cpuinfoPath, QStringLiteral("model name"), ':');
}

namespace {

// The online blocks of a memory folder (memoryN/online = 1) times block_size_bytes (hexadecimal).
qint64 onlineMemoryBlocks(const QString& dir) {
  QFile sizeFile(dir + QStringLiteral("/block_size_bytes"));
  if (!sizeFile.open(QIODevice::ReadOnly)) return -1;
  bool ok = false;
  // The size file holds hexadecimal without a prefix: "8000000" is 134217728 bytes (128 MiB), so
  // 16 online blocks make 2 GiB.
  const qint64 blockSize = QString::fromLatin1(sizeFile.readAll()).trimmed().toLongLong(&ok, 16);
  // -1 on any failure lets installedMemory fall back to MemTotal.
  if (!ok || blockSize <= 0) return -1;
  qint64 online = 0;
  for (const QString& block : QDir(dir).entryList({QStringLiteral("memory*")}, QDir::Dirs)) {
    QFile state(dir + '/' + block + QStringLiteral("/online"));
    // A block whose online file cannot be read counts as offline.
    if (state.open(QIODevice::ReadOnly) && state.readAll().trimmed() == "1") ++online;
  }
  return online > 0 ? online * blockSize : -1;
}

}  // namespace

qint64 installedMemory(const QString& meminfoPath, const QString& memoryBlocksDir) {
  if (const qint64 blocks = onlineMemoryBlocks(memoryBlocksDir); blocks > 0) return blocks;
  const QString total = fieldOf(meminfoPath, QStringLiteral("MemTotal"), ':');  // "16318412 kB"
  bool ok = false;
  // Only the number before the first blank is read: "16318412 kB" gives 16318412 × 1024 =
  // 16710053888 bytes; a text that does not parse gives -1.
  const qint64 kib = total.section(' ', 0, 0).toLongLong(&ok);
  return ok ? kib * 1024 : -1;
}

QString osName(const QString& osReleasePath) {
  for (const char* key : {"PRETTY_NAME", "NAME"}) {
    QString value = fieldOf(osReleasePath, QString::fromLatin1(key), '=');
    // Quotes are removed only when both ends have one; a value that is empty after that moves on
    // to NAME.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
      value = value.mid(1, value.size() - 2);
    if (!value.isEmpty()) return value;
  }
  return QStringLiteral("Linux");
}

QString osBuild() {
  utsname names{};
  // A failing uname gives an empty build text.
  if (::uname(&names) != 0) return {};
  return QString::fromLocal8Bit(names.release);
}

}  // namespace console
