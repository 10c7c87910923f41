// The monitor's texts and the refresh's keep/remove/add decisions.
#include "console/core/monitor_model.h"

#include <QLocale>
#include <QSet>

namespace console {

// Works out the monitor's content without widgets. A refresh builds one IdleLimits and passes it
// to each tile's icon and texts. planMonitorRefresh compares the slot indices of the current tiles
// with the slot table: tiles whose slot is no longer in use are removed, the rest are kept, and
// in-use slots that have no tile yet get new tiles. monitorStatusValues then fills the status
// column, and its tile count is the plan's active().
int monitorIconIndex(const QDateTime& fileTime, const IdleLimits& limits) {
  // Whole minutes m >= 10 exactly when fileTime lies 600 s or more before now; likewise for 5.
  if (fileTime <= limits.idle10) return 2;
  // Limits are inclusive: a fileTime exactly 300 s old equals idle5 and gives icon 1.
  if (fileTime <= limits.idle5) return 1;
  return 0;
}

TileTexts monitorTileTexts(const JtwSlotView& table, int index, const IdleLimits& limits) {
  const TJTWSlot& entry = table.slotAt(index);
  return {QStringLiteral("[%1] %2").arg(index + 1).arg(entry.ip_addr), entry.nama, entry.id_login,
          monitorIconIndex(entry.fileTime, limits)};
}

bool monitorSlotInUse(const JtwSlotView& table, int index) {
  // Indices outside the table, such as -1 or getJTWCount(), count as not in use, so their tiles
  // are removed.
  return index >= 0 && index < table.getJTWCount() && table.getJTWStt(index) >= 1;
}

QStringList monitorStatusValues(const MonitorSources& sources, int activeTiles) {
  const QString none = QStringLiteral("---");
  const ConsoleState& state = *sources.state;
  const bool p80 = state.webExecutor.checked;
  QStringList values;
  // The short date and the time with its seconds, so that each refresh shows.
  const QDateTime now = sources.now();
  values << QLocale::system().toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                now.time().toString(QStringLiteral("HH:mm:ss"));
  // The port goes through toInt, so a port that is not a number shows as 0.
  values << ((state.autoP.cbxAutoPChecked || p80)
                 ? state.serverIP + QLatin1Char(':') + QString::number(state.serverPort.toInt())
                 : none);
  values << (p80 ? QStringLiteral("Port ") + QString::number(state.webExecutor.port) : none);
  // The cache entry count and its size, for example "12 in 3 MB".
  values << QString::number(sources.table->cacheCount()) + QStringLiteral(" in ") +
                sources.sizeStr(sources.table->cacheBytes());
  values << QString::number(activeTiles);
  return values;
}

MonitorRefreshPlan planMonitorRefresh(const QList<int>& tileSlots, const JtwSlotView& table) {
  MonitorRefreshPlan plan;
  QSet<int> kept;
  for (int position = 0; position < tileSlots.size(); ++position) {
    const int index = tileSlots[position];
    if (!monitorSlotInUse(table, index)) {
      plan.removeTiles.append(position);
      continue;
    }
    plan.keptSlots.append(index);
    kept.insert(index);
  }
  const int count = table.getJTWCount();
  // Example: tiles [3, 1], four slots with only 1 and 2 in use. This gives removeTiles [0],
  // keptSlots [1] and newSlots [2].
  for (int index = 0; index < count; ++index) {
    if (!kept.contains(index) && table.getJTWStt(index) >= 1) plan.newSlots.append(index);
  }
  return plan;
}

}  // namespace console
