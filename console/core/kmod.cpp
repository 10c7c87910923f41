// TKMod's set-up, its run folder and its debug-log entry.
#include "console/core/kmod.h"

#include <QCoreApplication>

#include "common/log.h"
#include "console/core/run_folder.h"

namespace console {

TKMod::TKMod(QObject* owner) : QObject(owner) {
  // Without an application object the folder stays empty until setConsoleFolder is called.
  if (QCoreApplication::instance()) setConsoleFolder(QCoreApplication::applicationDirPath());
  DataModuleCreate();
}

TKMod::~TKMod() { DataModuleDestroy(); }

void TKMod::setConsoleFolder(const QString& folder) {
  m_consoleFolder = folder;
  // An empty folder stays empty rather than becoming "/", so relative paths are not turned into
  // paths from the file-system root.
  if (!m_consoleFolder.isEmpty() && !m_consoleFolder.endsWith('/')) m_consoleFolder += '/';
}

void TKMod::setBatchTiming(int cycleMs, int maxCycles) {
  m_batchCycleMs = cycleMs;
  m_batchMaxCycles = maxCycles;
}

RunFolder& TKMod::runFolder() {
  if (!m_runFolder) m_runFolder = std::make_unique<RunFolder>(getTempDir());
  return *m_runFolder;
}

void TKMod::doLog(const QString& line) { common::doLog(line.toStdString()); }

}  // namespace console
