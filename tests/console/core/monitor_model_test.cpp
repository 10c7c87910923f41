// The monitor's icon thresholds, status values and refresh decisions over a hand-filled table.
#include "console/core/monitor_model.h"

#include <gtest/gtest.h>

#include "console/core/kmod.h"
#include "tests/console/support/fake_slot_table.h"

namespace console {
namespace {

using testing::FakeSlotTable;

// One fixed instant that every test measures idle ages against; the status test's clock also
// returns it, so results do not depend on when the suite runs.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'800'000'000);

TEST(MonitorModel, IconFollowsWholeIdleMinutes) {
  const std::vector<std::pair<int, int>> idleSecondsToIcon = {
      {0, 0}, {299, 0}, {300, 1}, {599, 1}, {600, 2}, {899, 2}, {-30, 0}};
  for (const auto& [seconds, icon] : idleSecondsToIcon) {
    SCOPED_TRACE(seconds);
    EXPECT_EQ(monitorIconIndex(kNow.addSecs(-seconds), IdleLimits(kNow)), icon);
    // The same instants as UTC date-times must give the same icon, so the index depends only on
    // the instant and not on how the QDateTime stores its time zone.
    EXPECT_EQ(monitorIconIndex(kNow.toUTC().addSecs(-seconds), IdleLimits(kNow)), icon);
  }
}

TEST(MonitorModel, StatusRowsFollowTheCheckBoxes) {
  FakeSlotTable table;
  TKMod kmod;
  ConsoleState& state = kmod.state();
  state.serverIP = QStringLiteral("192.168.1.10");
  // The size text comes from kmod.getSizeStr and the clock returns kNow. The empty fourth member
  // is left unset.
  MonitorSources sources{&table, &state, [&](qint64 bytes) { return kmod.getSizeStr(bytes); }, {}, [] { return kNow; }};
  struct Case {
    bool autoP, p80;
    const char* server;
    const char* web;
  };
  // The server column shows serverIP:8416 when either box is checked and "---" when neither is.
  // The web column follows only the port-80 box.
  for (const Case& c : {Case{false, false, "---", "---"}, Case{true, false, "192.168.1.10:8416", "---"},
                        Case{false, true, "192.168.1.10:8416", "Port 80"}}) {
    SCOPED_TRACE(c.server + std::string(" ") + c.web);
    state.autoP.cbxAutoPChecked = c.autoP;
    state.webExecutor.checked = c.p80;
    // The second argument comes back as the fifth value ("2" here).
    const QStringList values = monitorStatusValues(sources, 2);
    ASSERT_EQ(values.size(), 5);
    // Only this value's presence is checked; its text is not pinned.
    EXPECT_FALSE(values[0].isEmpty());
    EXPECT_EQ(values[1], c.server);
    EXPECT_EQ(values[2], c.web);
    EXPECT_EQ(values[3], "0 in 0 Byte");
    EXPECT_EQ(values[4], "2");
  }
  table.files = 12;
  table.bytes = 3 * 1024 * 1024;
  // 12 files and 3 × 1024 × 1024 = 3145728 bytes are shown as "12 in 3 MB" by getSizeStr, where an
  // empty table gave "0 in 0 Byte".
  EXPECT_EQ(monitorStatusValues(sources, 0)[3], "12 in 3 MB");
}

TEST(MonitorModel, RefreshKeepsTilesInUseDropsFreedOnesAndAddsNewOnesInSlotOrder) {
  FakeSlotTable table;
  table.fill(0, 120, "10.0.0.1", "Ani", "u1", kNow);
  table.fill(3, 101, "10.0.0.4", "Budi", "u4", kNow);
  // With no tiles yet, each filled entry becomes a new slot, in slot order: 0, then 3.
  MonitorRefreshPlan first = planMonitorRefresh({}, table);
  EXPECT_EQ(first.newSlots, (QList<int>{0, 3}));
  EXPECT_EQ(first.active(), 2);
  // The tile label numbers slots from 1: slot 3 is shown as "[4]" before its address.
  EXPECT_EQ(monitorTileTexts(table, 3, IdleLimits(kNow)).lbl1, "[4] 10.0.0.4");

  table.clear(0);
  table.fill(1, 120, "10.0.0.2", "Citra", "u2", kNow);
  table.fill(9, 120, "10.0.0.9", "Dodi", "u9", kNow);
  table.entries.resize(5);  // entry 9 beyond the table's end again
  // The current tiles show slots 0, 3 and 7. removeTiles holds tile positions: 0 for freed slot 0
  // and 2 for slot 7. Slot 3 is kept and slot 1 is new, so active is 1 + 1 = 2.
  const MonitorRefreshPlan next = planMonitorRefresh({0, 3, 7}, table);
  EXPECT_EQ(next.removeTiles, (QList<int>{0, 2}));  // entry 0 freed, entry 7 past the end
  EXPECT_EQ(next.keptSlots, QList<int>{3});
  EXPECT_EQ(next.newSlots, QList<int>{1});
  EXPECT_EQ(next.active(), 2);
}

}  // namespace
}  // namespace console
