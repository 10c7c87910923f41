// What the monitor window shows, without widgets: the status grid's values, each session tile's
// texts and icon, and which tiles a refresh keeps, removes and adds.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "console/core/console_state.h"
#include "console/core/jtw_slot.h"

namespace console {

// Where the monitor reads from: the slot table and the console state.
struct MonitorSources {
  const JtwSlotView* table = nullptr;  // the slot table and cache counters
  // The server's address, cbxAutoP, cbxP80 and its port; the refresh's re-entry flag is its
  // monitorRefreshRunning.
  ConsoleState* state = nullptr;
  std::function<QString(qint64)> sizeStr;  // KMod.getSizeStr
  std::function<void(const QString&)> log;  // KMod.doLog
  std::function<QDateTime()> now;
};

// The moments from which a session counts as idle 5 and 10 minutes, taken once per refresh:
// comparing times is cheap, while turning each local time into seconds costs a time-zone lookup.
struct IdleLimits {
  explicit IdleLimits(const QDateTime& now) : idle5(now.addSecs(-5 * 60)), idle10(now.addSecs(-10 * 60)) {}
  QDateTime idle5;
  QDateTime idle10;
};

// Tile icon index: 0 active, 1 idle 5 minutes or more, 2 idle 10 minutes or more, from the whole
// minutes between `fileTime` and now.
int monitorIconIndex(const QDateTime& fileTime, const IdleLimits& limits);

struct TileTexts {
  QString lbl1;  // "[" + (index + 1) + "] " + ip_addr
  QString lbl2;  // nama
  QString lbl3;  // id_login
  int icon = 0;
};

TileTexts monitorTileTexts(const JtwSlotView& table, int index, const IdleLimits& limits);

// True when entry `index` lies in the table and is in use (stt 1 or more).
bool monitorSlotInUse(const JtwSlotView& table, int index);

// Column 1 of the grid rows 0 to 4; `activeTiles` is the number of tiles after the refresh.
QStringList monitorStatusValues(const MonitorSources& sources, int activeTiles);

// A refresh's decisions from the slot indices of the tiles there now, in flow order.
struct MonitorRefreshPlan {
  QList<int> removeTiles;  // positions in the flow of the tiles to free
  QList<int> keptSlots;    // slot indices of the tiles that stay, in flow order
  QList<int> newSlots;     // slot indices that get a new tile at the end, in slot order
  int active() const { return static_cast<int>(keptSlots.size() + newSlots.size()); }
};
MonitorRefreshPlan planMonitorRefresh(const QList<int>& tileSlots, const JtwSlotView& table);

}  // namespace console
