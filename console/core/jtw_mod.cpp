// TjtwMod's creation, its paths and the session slot table.
#include "console/core/jtw_mod.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <malloc.h>

#include <exception>

#include "common/log.h"
#include "console/core/httpd_settings.h"
#include "console/core/kmod.h"

namespace console {

namespace {
constexpr int kInitialSlots = 100;
constexpr int kSlotGrowth = 10;
constexpr int kTimerMs = 3000;
}  // namespace

TjtwMod::TjtwMod(TKMod& kmod, QObject* owner) : QObject(owner), m_kmod(kmod) {
  // A tick opens session files of a few hundred KB one after another. Keep blocks of that size
  // on the heap and do not hand memory back after each file: otherwise every file costs fresh
  // pages from the system, about four times the work of reading it.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  // DataModuleCreate: the table and the counters start cleared; the timer ticks from now on.
  flushJTW();
  tmrJTW.setInterval(kTimerMs);
  connect(&tmrJTW, &QTimer::timeout, this, &TjtwMod::tmrJTWTimer);
  m_shown = m_live;
  tmrJTW.start();
}

TjtwMod::~TjtwMod() {
  m_identDone = nullptr;  // what it would reach may be gone already
  abortIdent();
  stopForClose();
}

QString TjtwMod::settingsPath() const {
  if (!m_settingsPath.isEmpty()) return m_settingsPath;
  // The program's own file name, in the console folder (which tests may place elsewhere).
  return httpdSettingsPath(m_kmod.consoleFolder() + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QString TjtwMod::webRoot() const { return m_kmod.consoleFolder() + "jtweb"; }
QString TjtwMod::identCachePath() const { return m_kmod.consoleFolder() + "jtweb/tmp/jtsignal/ident.cache"; }
QString TjtwMod::serverConfigPath() const { return m_kmod.consoleFolder() + "jtweb/tmp/jtsignal/srv.conf"; }

qint64 TjtwMod::now() const { return m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch(); }

std::string TjtwMod::serverHostPort() const {
  const ConsoleState& state = m_kmod.state();
  return (state.serverIP + ":" + state.serverPort).toStdString();
}

void TjtwMod::doLog(const QString& line) { common::doLog(line.toStdString()); }

void TjtwMod::flushJTW() {
  try {
    m_live.table = QVector<TJTWSlot>(kInitialSlots);
  } catch (const std::exception& error) {
    doLog(QString("flushJTW Exception: ") + error.what());
  }
}

void TjtwMod::clearJTW(int index) {
  if (index < 0 || index >= m_live.table.size()) {
    doLog(QString("clearJTW Exception: index %1 out of bounds").arg(index));
    return;
  }
  m_live.table[index] = TJTWSlot();
}

int TjtwMod::appendJTW(const QString& fileName) {
  try {
    for (int index = 0; index < m_live.table.size(); ++index) {
      if (m_live.table[index].stt != 0) continue;
      m_live.table[index].key = fileName;
      return index;
    }
    doLog("JTW slot increased");
    const int first = static_cast<int>(m_live.table.size());
    m_live.table.resize(first + kSlotGrowth);
    m_live.table[first].key = fileName;
    return first;
  } catch (const std::exception& error) {
    doLog(QString("appendJTW Exception: ") + error.what());
    return -1;
  }
}

int TjtwMod::getJTWPos(const QString& fileName) const {
  for (int index = 0; index < m_live.table.size(); ++index) {
    if (m_live.table[index].key == fileName) return index;
  }
  return -1;
}

}  // namespace console
