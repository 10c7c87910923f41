// The monitor window's refresh against a slot table filled by the test: tiles kept in place,
// freed, reused and added; icons by idle time; the status rows; the timer and its periods.
#include "console/ui/tf_mon80.h"

#include "console/ui/tf_mon80_tile.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

#include <gtest/gtest.h>

#include "console/core/kmod.h"
#include "tests/console/support/fake_slot_table.h"
#include "tests/console/support/screenshot.h"

namespace console {
namespace {

using testing::FakeSlotTable;

// A fixed clock: every idle time below is counted back from kNow.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'800'000'000);

struct Monitor : ::testing::Test {
  // serverIP is set because status row 1 shows it with the port once autoP is on.
  Monitor() { state.serverIP = QStringLiteral("192.168.1.10"); }
  FakeSlotTable table;
  TKMod kmod;
  ConsoleState& state = kmod.state();
  QStringList log;
  // The sources are the fake table, the console state, kmod's size formatter, a logger that
  // collects lines into log, and the fixed clock. Each is declared before mon, so each exists when
  // mon is built.
  TF_Mon80 mon{MonitorSources{&table,
                              &state,
                              [this](qint64 bytes) { return kmod.getSizeStr(bytes); },
                              [this](const QString& line) { log << line; },
                              [] { return kNow; }}};

  // Tiles are the direct QFrame children of fpMon in child order, which the tests treat as the
  // order of the flow.
  QList<QFrame*> tiles() {
    QList<QFrame*> found;
    for (QObject* child : mon.findChild<QWidget*>("fpMon")->children()) {
      if (auto* tile = qobject_cast<QFrame*>(child)) found << tile;
    }
    return found;
  }
  QString text(QFrame* tile, const char* key) {
    auto* label = qobject_cast<QLabel*>(TF_Mon80::findChild(tile, key));
    return label ? label->text() : QStringLiteral("<none>");
  }
  // The cast to a reference throws std::bad_cast if the "icon" child is not a MonitorTileIcon; tag
  // holds the icon class.
  int icon(QFrame* tile) { return dynamic_cast<MonitorTileIcon&>(*TF_Mon80::findChild(tile, "icon")).tag; }
  QString row(int r) { return mon.findChild<QTableWidget*>("sgStatus")->item(r, 1)->text(); }
  QStringList firstLines() {
    QStringList lines;
    for (QFrame* tile : tiles()) lines << text(tile, "lbl1");
    return lines;
  }
  QComboBox* cbxTimer() { return mon.findChild<QComboBox*>("cbxTimer"); }
  QTimer* tmrMon() { return mon.findChild<QTimer*>("tmrMon"); }
  void fillSecondsIdle(int index, int seconds) {
    table.fill(index, 120, QStringLiteral("10.0.0.%1").arg(index + 1),
               QStringLiteral("Peserta %1").arg(index + 1), QStringLiteral("u%1").arg(index + 1),
               kNow.addSecs(-seconds));
  }
};

TEST_F(Monitor, TwoEntriesInUseGiveTwoTilesAndTheStatusRows) {
  table.fill(0, 120, "10.0.0.1", "Ani", "u1", kNow);
  table.fill(3, 101, "10.0.0.4", "Budi", "u4", kNow);
  mon.sbRefreshClick();
  ASSERT_EQ(tiles().size(), 2);
  EXPECT_EQ(firstLines(), (QStringList{"[1] 10.0.0.1", "[4] 10.0.0.4"}));
  EXPECT_EQ(text(tiles()[1], "lbl2"), "Budi");
  EXPECT_EQ(text(tiles()[1], "lbl3"), "u4");
  EXPECT_FALSE(row(0).isEmpty());
  EXPECT_EQ(row(1), "---");
  EXPECT_EQ(row(2), "---");
  // Row 3 reports the table's files and bytes, both zero here. Row 4 is the count of entries in
  // use.
  EXPECT_EQ(row(3), "0 in 0 Byte");
  EXPECT_EQ(row(4), "2");
  state.autoP.cbxAutoPChecked = true;
  mon.sbRefreshClick();
  // Row 1 stays "---" until autoP is on, then shows serverIP:8416. Row 2 shows "Port 80" only once
  // the web executor is checked.
  EXPECT_EQ(row(1), "192.168.1.10:8416");
  EXPECT_EQ(row(2), "---");
  state.webExecutor.checked = true;
  mon.sbRefreshClick();
  EXPECT_EQ(row(2), "Port 80");
}

TEST_F(Monitor, TheIconTellsTheIdleTimeAndChangesInPlace) {
  fillSecondsIdle(0, 4 * 60 + 59);
  fillSecondsIdle(1, 5 * 60);
  fillSecondsIdle(2, 10 * 60);
  mon.sbRefreshClick();
  ASSERT_EQ(tiles().size(), 3);
  // The icon classes split at 300 and 600 seconds of idle time: 299 s gives 0, 300 s gives 1 and
  // 600 s gives 2.
  EXPECT_EQ(icon(tiles()[0]), 0);
  EXPECT_EQ(icon(tiles()[1]), 1);
  EXPECT_EQ(icon(tiles()[2]), 2);
  QPointer<QFrame> first = tiles()[0];
  fillSecondsIdle(0, 6 * 60);
  mon.sbRefreshClick();
  // A refresh changes an existing tile in place, so pointers to it stay valid.
  EXPECT_EQ(tiles()[0], first.data()) << "an existing tile is updated, not rebuilt";
  EXPECT_EQ(icon(tiles()[0]), 1);
}

TEST_F(Monitor, AFreedEntryLosesItsTileAndAReusedOneKeepsItWithNewTexts) {
  for (int i = 0; i < 3; ++i) fillSecondsIdle(i, 0);
  mon.sbRefreshClick();
  const QList<QFrame*> before = tiles();
  const QPoint secondPlace = before[1]->pos();
  QPointer<QFrame> freed = before[1];

  table.clear(1);
  table.fill(2, 101, "10.0.0.99", "Dewi", "u99", kNow);  // entry 2 reused by someone else
  mon.sbRefreshClick();
  // Clearing entry 1 deletes its tile. Entry 2's tile is kept even though its entry now belongs to
  // someone else; only its texts change.
  EXPECT_TRUE(freed.isNull());
  ASSERT_EQ(tiles().size(), 2);
  EXPECT_EQ(tiles()[1], before[2]);
  EXPECT_EQ(tiles()[1]->pos(), secondPlace) << "the later tile moves up in the flow";
  EXPECT_EQ(text(tiles()[1], "lbl1"), "[3] 10.0.0.99");
  EXPECT_EQ(text(tiles()[1], "lbl2"), "Dewi");
  EXPECT_EQ(row(4), "2");

  fillSecondsIdle(1, 0);  // in use again: a new tile at the end of the flow
  mon.sbRefreshClick();
  // A reused entry with no tile gets a new tile at the end of the flow, not back in its old place.
  EXPECT_EQ(firstLines(), (QStringList{"[1] 10.0.0.1", "[3] 10.0.0.99", "[2] 10.0.0.2"}));
}

TEST_F(Monitor, ARefreshDuringARefreshReturnsAtOnce) {
  fillSecondsIdle(0, 0);
  int depth = 0;
  int deepest = 0;
  // onCount runs inside a refresh, and calling sbRefreshClick from it tests the guard. A nested
  // call returns before reaching the count, so depth never passes 1.
  table.onCount = [&] {
    ++depth;
    deepest = std::max(deepest, depth);
    if (depth == 1) mon.sbRefreshClick();  // e.g. the timer firing while a refresh runs
    --depth;
  };
  mon.sbRefreshClick();
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(tiles().size(), 1);
}

TEST_F(Monitor, AFailingRefreshIsLoggedAndTheNextOneRunsAfresh) {
  fillSecondsIdle(0, 0);
  table.onCount = [] { throw std::runtime_error("table gone"); };
  mon.sbRefreshClick();
  // The exception is logged as "sbRefresh Exception: " followed by its message.
  EXPECT_EQ(log, QStringList{"sbRefresh Exception: table gone"});
  table.onCount = nullptr;
  mon.sbRefreshClick();
  // The guard is released after the failure, so the next refresh builds the tile.
  EXPECT_EQ(tiles().size(), 1);
}

TEST_F(Monitor, TheTimerRunsOnlyWhileShownAndAPeriodIsChosen) {
  fillSecondsIdle(0, 0);
  cbxTimer()->setCurrentIndex(0);  // Manual
  mon.show();
  EXPECT_FALSE(tmrMon()->isActive());
  // Showing the window with Manual starts no timer and runs no refresh.
  EXPECT_TRUE(tiles().isEmpty()) << "showing with Manual refreshes nothing";
  mon.findChild<QToolButton*>("sbRefresh")->click();
  EXPECT_EQ(tiles().size(), 1);

  cbxTimer()->setCurrentIndex(2);  // "10 detik" while shown
  EXPECT_TRUE(tmrMon()->isActive());
  EXPECT_EQ(tmrMon()->interval(), 10000);
  mon.close();  // closing only hides
  EXPECT_FALSE(tmrMon()->isActive());
  fillSecondsIdle(1, 0);
  // Showing again with a period both restarts the timer and refreshes at once, so entry 1 gains
  // its tile here.
  mon.show();  // a period chosen: the timer again and a refresh at once
  EXPECT_TRUE(tmrMon()->isActive());
  EXPECT_EQ(tmrMon()->interval(), 10000);
  EXPECT_EQ(tiles().size(), 2);

  // Combo items 1 to 5 map to these intervals in milliseconds; item 0 is Manual.
  const std::vector<int> periods = {5000, 10000, 30000, 60000, 300000};
  for (int item = 1; item <= 5; ++item) {
    cbxTimer()->setCurrentIndex(item);
    EXPECT_EQ(tmrMon()->interval(), periods[static_cast<std::size_t>(item - 1)]);
  }
  mon.hide();
  cbxTimer()->setCurrentIndex(1);
  // Choosing a period while hidden sets no running timer.
  EXPECT_FALSE(tmrMon()->isActive()) << "never running while hidden";
}

TEST_F(Monitor, Screenshot) {
  state.autoP.cbxAutoPChecked = true;
  state.webExecutor.checked = true;
  table.files = 12;
  table.bytes = 3 * 1024 * 1024;
  // These idle times cover all three icon classes, and the long name on entry 4 tests how a tile
  // lays out wide text.
  const std::vector<int> idleSeconds = {0, 400, 700, 30, 320, 650, 10};
  for (std::size_t i = 0; i < idleSeconds.size(); ++i) fillSecondsIdle(static_cast<int>(i), idleSeconds[i]);
  table.entries[4].nama = "Nama Peserta Yang Cukup Panjang Sekali";
  mon.show();
  mon.sbRefreshClick();
  EXPECT_TRUE(testing::saveScreenshot(mon, "tf_mon80.png"));
}

}  // namespace
}  // namespace console
