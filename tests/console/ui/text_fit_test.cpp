// Every text of the five windows fits its control at the windows' fixed sizes, with the longest
// values the controls show (captions after a switch, addresses, sizes, dates, names); and the
// monitor tile's name is cut with "…" before the icon instead of under it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "console/core/kmod.h"
#include "console/ui/tf_autop.h"
#include "console/ui/tf_confjtw.h"
#include "console/ui/tf_mon80.h"
#include "console/ui/wrapped_label.h"
#include "tests/console/support/fake_slot_table.h"
#include "tests/console/support/text_fit.h"
#include "tests/console/ui/recording_window.h"

namespace console {
namespace {

using testing::cutTexts;

// An address with three digits in every octet, the longest form an address takes. kNow is handed
// to the monitor as its clock, so the date texts do not depend on when the test runs.
const QString kLongAddress = QStringLiteral("192.168.100.200");
const QDateTime kNow = QDateTime::fromString(QStringLiteral("2030-12-28T23:58:59"), Qt::ISODate);

// Shows the window and turns the event loop once, so that layouts settle to their real sizes
// before cutTexts measures them. Each cut text fails the check with its own line, and the trace
// names the state being checked.
void expectAllFit(QWidget& window, const char* state) {
  SCOPED_TRACE(state);
  window.show();
  QCoreApplication::processEvents();
  const QStringList cut = cutTexts(window);
  EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
}

// Labels get the longest values they are expected to show, and both buttons get the caption
// "Nonaktifkan". Each cbMenu page is then checked in turn, because only the controls of the shown
// page are visible to cutTexts.
TEST(TextsFit, MainWindowPages) {
  testing::ScriptedPrompter prompter;
  testing::RecordingWindow window(prompter, testing::isolatedSettings());
  const std::pair<const char*, QString> values[] = {
      {"lblOS", QStringLiteral("Debian GNU/Linux 12 (bookworm) 6.1.0-18-cloud-amd64-v1607")},
      {"lblCPU", QStringLiteral("Intel(R) Xeon(R) Platinum 8259CL CPU @ 2.50GHz")},
      {"lblRAM", QStringLiteral("1023 GB")}, {"lblSpace", QStringLiteral("1023 TB")},
      {"lblVBox", QStringLiteral("VirtualBox Ovela Server tidak ditemukan")},
      {"lblPXEPing", kLongAddress}, {"lblPXEOK", QStringLiteral("1234567")},
      {"lblPXEErr", QStringLiteral("1234567")}, {"lblAutoPPing", kLongAddress}};
  for (const auto& [name, text] : values) window.findChild<QLabel*>(name)->setText(text);
  for (const char* name : {"btnDHCP", "btnPXE"}) window.findChild<QPushButton*>(name)->setText("Nonaktifkan");
  auto* menu = window.findChild<QComboBox*>("cbMenu");
  for (int page = 0; page < menu->count(); ++page) {
    menu->setCurrentIndex(page);
    expectAllFit(window, qPrintable(menu->itemText(page)));
  }
}

// The DHCP dialog with the long address as its chosen server and a long network typed into its
// edit.
TEST(TextsFit, DhcpDialog) {
  testing::ScriptedPrompter prompter;
  testing::RecordingWindow window(prompter, testing::isolatedSettings());
  window.F_DHCP->setIPList(kLongAddress);
  window.F_DHCP->cbServer()->setCurrentIndex(0);
  window.F_DHCP->edNetwork()->setText(QStringLiteral("192.168.100.0"));
  expectAllFit(*window.F_DHCP, "F_DHCP");
}

// The host's getter returns serverIP, its setter does nothing, and its last function returns
// false. The auto-relay dialog is checked first with its list of local addresses, then in mode 1
// with the long address typed into edServerIP. The settings dialog is built on a conf path inside
// a temporary folder.
TEST(TextsFit, AutoRelayAndWebServerSettingsDialogs) {
  testing::ScriptedPrompter prompter;
  QString serverIP = kLongAddress;
  AutoPHost host{[&] { return serverIP; }, [](const QString&) {}, QString(), [] { return false; }};
  TF_AutoP autoP(host, prompter, nullptr);
  autoP.setIPList(kLongAddress + QStringLiteral("\r\n10.0.0.2"));
  expectAllFit(autoP, "this computer");
  autoP.findChild<QComboBox*>("cbServer")->setCurrentIndex(1);
  autoP.findChild<QLineEdit*>("edServerIP")->setText(kLongAddress);
  expectAllFit(autoP, "relay");

  QTemporaryDir folder;
  TF_ConfJTW conf(folder.filePath("ovl4_quill.conf"), [] { return false; }, prompter, nullptr);
  expectAllFit(conf, "F_ConfJTW");
}

// The console state gets the long address, port 65535, and both auto-relay and the web executor
// switched on before the monitor reads it. kmod is declared before mon, so the state pointer and
// size formatter handed to mon refer to an object that is already built.
struct MonitorFit : ::testing::Test {
  MonitorFit() {
    ConsoleState& state = kmod.state();
    state.serverIP = kLongAddress;
    state.serverPort = QStringLiteral("65535");
    state.autoP.cbxAutoPChecked = true;
    state.webExecutor.checked = true;
    state.webExecutor.port = 65535;
  }
  testing::FakeSlotTable table;
  TKMod kmod;
  TF_Mon80 mon{MonitorSources{&table, &kmod.state(), [this](qint64 bytes) { return kmod.getSizeStr(bytes); },
                              [](const QString&) {}, [] { return kNow; }}};
};

// The table's file count of 99999 and byte total of 1023 TiB give the widest total texts. Twelve
// slots are filled, with ten distinct user ids. After a refresh, each of the six cbxTimer periods
// is checked in turn.
TEST_F(MonitorFit, GridTilesAndPeriods) {
  table.files = 99999;
  table.bytes = 1023LL * 1024 * 1024 * 1024;
  for (int i = 0; i < 12; ++i)
    table.fill(i, 120, kLongAddress, QStringLiteral("Peserta"), QStringLiteral("P0000000%1").arg(i % 10), kNow);
  mon.show();
  mon.sbRefreshClick();
  for (int item = 0; item < 6; ++item) {
    mon.findChild<QComboBox*>("cbxTimer")->setCurrentIndex(item);
    expectAllFit(mon, "F_Mon80");
  }
}

// A long name keeps to the room left of the icon in its two lines and ends in "…"; a short one
// is shown whole.
TEST_F(MonitorFit, TileNameIsElidedBeforeTheIcon) {
  // One tile gets a name far too long for two lines; the other gets a short one.
  table.fill(0, 120, kLongAddress, QStringLiteral("Bagus Wicaksono Adiprasetyo Kusumaningrum Wirawan"), "u1", kNow);
  table.fill(1, 120, kLongAddress, QStringLiteral("Ani"), "u2", kNow);
  mon.show();
  mon.sbRefreshClick();
  // Only the QWidget children of fpMon are counted as tiles, so any other objects among its
  // children are skipped. Two filled slots must give exactly two tiles.
  QList<QWidget*> tiles;
  for (QObject* child : mon.findChild<QWidget*>("fpMon")->children())
    if (auto* tile = qobject_cast<QWidget*>(child)) tiles << tile;
  ASSERT_EQ(tiles.size(), 2);
  // Returns the lines the tile's name label shows. If lbl2 is not a WrappedLabel, it returns a
  // marker line instead, so the comparisons below fail readably.
  auto lines = [](QWidget* tile) {
    auto* name = dynamic_cast<WrappedLabel*>(TF_Mon80::findChild(tile, "lbl2"));
    return name ? name->shownLines() : QStringList{"<no wrapped name label>"};
  };
  auto* name = TF_Mon80::findChild(tiles[0], "lbl2");
  const QWidget* icon = TF_Mon80::findChild(tiles[0], "icon");
  const QStringList longName = lines(tiles[0]);
  ASSERT_EQ(longName.size(), 2);
  EXPECT_TRUE(longName[1].endsWith(QStringLiteral("…"))) << longName[1].toStdString();
  // Each shown line, measured in the label's font from the label's left edge, must end at or
  // before the icon's left edge.
  for (const QString& line : longName)
    EXPECT_LE(name->x() + name->fontMetrics().horizontalAdvance(line), icon->x()) << line.toStdString();
  EXPECT_EQ(name->width(), 134);  // the label keeps its width; only its lines keep clear
  EXPECT_EQ(lines(tiles[1]), QStringList{"Ani"});
}

// wide is the width of "Debian GNU/Linux 12" in a 9-point font, so the first row breaks right
// after that text. Runs of blanks collapse to one and the ends are trimmed. Empty text gives no
// lines. With maxLines 1, the whole text is elided to the width.
TEST(TextsFit, WrapAtBlanksBreaksBetweenWordsOnly) {
  const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans"), 9));
  const int wide = metrics.horizontalAdvance(QStringLiteral("Debian GNU/Linux 12"));
  struct Case {
    QString text;
    int width;
    int maxLines;
    QStringList lines;
  };
  const Case cases[] = {
      {"Debian GNU/Linux 12 6.18.44-fc-v1607", wide, 0, {"Debian GNU/Linux 12", "6.18.44-fc-v1607"}},
      {"  a   b  ", wide, 0, {"a b"}},
      {"", wide, 0, {}},
      {"Debian GNU/Linux 12 6.18.44-fc-v1607 x", wide, 1, {metrics.elidedText("Debian GNU/Linux 12 6.18.44-fc-v1607 x", Qt::ElideRight, wide)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(wrapAtBlanks(c.text, metrics, c.width, c.maxLines), c.lines);
  }
  // A word wider than the line stands alone, elided.
  const QStringList alone = wrapAtBlanks("a 6.18.44-fc-v1607-very-long-build b", metrics, 60);
  ASSERT_EQ(alone.size(), 3);
  EXPECT_TRUE(alone[1].endsWith(QStringLiteral("…")));
  EXPECT_LE(metrics.horizontalAdvance(alone[1]), 60);
}

}  // namespace
}  // namespace console
