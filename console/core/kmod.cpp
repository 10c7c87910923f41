// TKMod's set-up and its debug-log entry.
#include "console/core/kmod.h"

#include <QCoreApplication>

#include "common/log.h"

namespace console {

TKMod::TKMod(QObject* owner) : QObject(owner) {
  if (QCoreApplication::instance()) setConsoleFolder(QCoreApplication::applicationDirPath());
  DataModuleCreate();
}

TKMod::~TKMod() { DataModuleDestroy(); }

void TKMod::setConsoleFolder(const QString& folder) {
  m_consoleFolder = folder;
  if (!m_consoleFolder.isEmpty() && !m_consoleFolder.endsWith('/')) m_consoleFolder += '/';
}

void TKMod::setBatchTiming(int cycleMs, int maxCycles) {
  m_batchCycleMs = cycleMs;
  m_batchMaxCycles = maxCycles;
}

void TKMod::doLog(const QString& line) { common::doLog(line.toStdString()); }

}  // namespace console
