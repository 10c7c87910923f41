// TKMod's file and port utilities: deleteFileWait, getTempDir and checkPort.
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>

#include <exception>

#include "console/core/kmod.h"

namespace console {
namespace {

// A file in the sense of these routines: something at the path that is not a folder.
bool fileExists(const QString& path) {
  QFileInfo info(path);
  return info.exists() && !info.isDir();
}

}  // namespace

bool TKMod::deleteFileWait(const QString& path, int tries) {
  try {
    int attempts = 0;
    while (fileExists(path) && attempts < tries) {
      ++attempts;
      QFile::remove(path);  // a failure shows in the next existence test
      QThread::msleep(100);
    }
    return !fileExists(path);
  } catch (const std::exception& e) {
    doLog(QStringLiteral("deleteFileWait Exception: ") + QString::fromUtf8(e.what()));
    return false;
  }
}

QString TKMod::getTempDir() {
  QString folder;
  for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
    folder = qEnvironmentVariable(name);
    if (!folder.isEmpty()) break;
  }
  if (folder.isEmpty()) folder = QStringLiteral("/tmp");
  if (!folder.endsWith('/')) folder += '/';
  return folder;
}

bool TKMod::checkPort(int port) {
  if (port < 0 || port > 65535) return false;
  // QTcpServer sets SO_REUSEADDR as Windows' default bind behaves: connections of a stopped
  // server still in TIME_WAIT do not make a port look taken; a listener still does.
  QTcpServer server;
  const bool listening = server.listen(QHostAddress::AnyIPv4, static_cast<quint16>(port));
  server.close();
  return listening;
}

}  // namespace console
