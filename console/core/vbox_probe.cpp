// Reads VirtualBox's configuration and the manager's output lines the console relies on.
#include "console/core/vbox_probe.h"

#include <sys/statvfs.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include "console/core/kmod.h"
#include "console/core/text_lines.h"

namespace console {

QString vboxManagerPath(const QString& configPath) {
  QFile config(configPath);
  if (!config.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QTextStream in(&config);
  QString line;
  QString installDir;
  while (in.readLineInto(&line)) {
    // Only the first INSTALL_DIR= line counts, because the loop breaks after it.
    if (!line.startsWith(QStringLiteral("INSTALL_DIR="))) continue;
    // 12 is the length of "INSTALL_DIR=".
    installDir = line.mid(12).trimmed();
    // Matching quotes of either kind are stripped: INSTALL_DIR="/opt/vb" gives /opt/vb/VBoxManage.
    if (installDir.size() >= 2 && (installDir.startsWith('"') || installDir.startsWith('\'')) &&
        installDir.endsWith(installDir.front()))
      installDir = installDir.mid(1, installDir.size() - 2);
    break;
  }
  if (installDir.isEmpty()) return {};
  if (!installDir.endsWith('/')) installDir += '/';
  const QString manager = installDir + QStringLiteral("VBoxManage");
  // A path is returned only when a regular file is there.
  return QFileInfo(manager).isFile() ? manager : QString();
}

bool listsMachine(const QString& listVmsOutput) {
  const QString lead = '"' + kVBoxMachine + '"';
  for (const QString& line : textLines(listVmsOutput)) {
    if (line.startsWith(lead)) return true;
  }
  return false;
}

QString diskPathOf(TKMod& kmod, const QString& showVmInfoOutput) {
  QString path = kmod.getStrValue(showVmInfoOutput, QStringLiteral("SATA (0, 0):"));
  // The tail is removed together with the blanks around it: "/vm/d.vdi (UUID: 1a)" becomes
  // "/vm/d.vdi".
  static const QRegularExpression kUuidTail(R"(\s*\(UUID: [^)]*\)\s*$)");
  path.remove(kUuidTail);
  return path;
}

qint64 freeSpaceAt(const QString& path) {
  if (path.isEmpty()) return -1;
  QString target = path;
  // Only one level is climbed; when that folder is missing too, statvfs fails and -1 comes back.
  if (!QFileInfo::exists(target)) target = QFileInfo(path).absolutePath();
  struct statvfs info{};
  if (::statvfs(QFile::encodeName(target).constData(), &info) != 0) return -1;
  // Blocks available to unprivileged users times the fragment size.
  return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}

}  // namespace console
