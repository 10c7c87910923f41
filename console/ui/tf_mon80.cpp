// TF_Mon80: builds the window, runs the refresh with its re-entry flag, and keeps the timer
// running only while the window is shown.
#include "console/ui/tf_mon80.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <exception>
#include <stdexcept>

#include "console/ui/pictures.h"
#include "console/ui/tf_mon80_flow.h"
#include "console/ui/tf_mon80_tile.h"
#include "console/ui/wrapped_label.h"

namespace console {
namespace {

// Each session tile is a fixed 140 x 83 box, and the flow places tiles by this size.
constexpr int kTileWidth = 140;
constexpr int kTileHeight = 83;
constexpr int kLabelLeft = 3;
// The 64-pixel icon starts 67 pixels from the right edge, so kIconLeft = 140 - 67 = 73.
constexpr int kIconLeft = kTileWidth - 67;
// The entries follow cbxTimer's item order: Manual, 5 s, 10 s, 30 s, 1 min and 5 min. Entry 0 is
// never used as an interval because cbxTimerChange stops the timer for item 0.
constexpr std::array<int, 6> kTimerPeriodsMs{0, 5000, 10000, 30000, 60000, 300000};

// Creates a child of the tile of type Label (QLabel, WrappedLabel or MonitorTileIcon). Its
// objectName is the key that TF_Mon80::findChild later matches, and the tile owns it.
template <typename Label = QLabel>
Label* makeKeyedLabel(QWidget* tile, const char* key) {
  auto* label = new Label(tile);
  // The child's key ("lbl1", "lbl2", "lbl3", "icon") is its objectName: a lookup key that is
  // never shown, unlike a tool tip.
  label->setObjectName(QString::fromLatin1(key));
  return label;
}

// When the label already shows the text, the write is skipped, and so are the repaint and resize
// it would cause. A null or non-QLabel widget, such as a key that findChild did not find, is
// ignored.
void setTextIfChanged(QWidget* widget, const QString& text) {
  auto* label = qobject_cast<QLabel*>(widget);
  if (!label || label->text() == text) return;
  label->setText(text);
  if (!label->wordWrap()) label->adjustSize();  // "lbl1" and "lbl3" take the size of their text
}

// The icon's tag holds the index of the picture it shows, so a refresh that keeps the same idle
// level does not load the pixmap again.
void setIconIfChanged(QWidget* widget, int icon) {
  auto* image = dynamic_cast<MonitorTileIcon*>(widget);
  if (!image || image->tag == icon) return;
  image->setPixmap(pictures::monitorIcons().at(icon));
  image->tag = icon;
}

}  // namespace

// Throws before any control is built when sources.state is null, because every refresh reads and
// writes the re-entry flag held there.
TF_Mon80::TF_Mon80(MonitorSources sources, QWidget* parent)
    : QWidget(parent, Qt::Window), m_sources(std::move(sources)) {
  if (!m_sources.state) throw std::invalid_argument("the monitor needs the console state");
  setObjectName(QStringLiteral("F_Mon80"));
  setWindowTitle(QStringLiteral("Pengawasan Ovela Pelaksana"));
  // 582 x 409 is the design size that resizeEvent measures growth against.
  resize(582, 409);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  // Height 11 is the height of a line: DejaVu Sans at 10 pixels is 11 pixels high.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(10);
  setFont(font);

  auto* banner = new QLabel(this);
  banner->setGeometry(0, 0, 582, 48);
  banner->setScaledContents(true);
  banner->setPixmap(pictures::bannerPicture(QSize(582, 48)));

  auto* header = new QLabel(QStringLiteral("Informasi Sistem"), this);
  header->setGeometry(4, 48, 260, 24);
  header->setAlignment(Qt::AlignCenter);
  header->setStyleSheet(QStringLiteral("background: silver; font-weight: bold"));

  // There are five rows, one per name below. Column 1 gets an empty item from the start, so
  // sbRefreshClick can set its text without creating items.
  m_sgStatus = new QTableWidget(5, 2, this);
  m_sgStatus->setObjectName(QStringLiteral("sgStatus"));
  m_sgStatus->setGeometry(4, 72, 260, 296);
  m_sgStatus->horizontalHeader()->hide();
  m_sgStatus->verticalHeader()->hide();
  m_sgStatus->setColumnWidth(0, 101);
  m_sgStatus->setColumnWidth(1, 131);
  m_sgStatus->verticalHeader()->setDefaultSectionSize(18);
  m_sgStatus->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_sgStatus->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_sgStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  const QStringList rowNames{QStringLiteral("Pembaruan"), QStringLiteral("Ovela Server"),
                             QStringLiteral("JT Web"), QStringLiteral("Media Cache"),
                             QStringLiteral("Sesi Aktif")};
  for (int row = 0; row < rowNames.size(); ++row) {
    m_sgStatus->setItem(row, 0, new QTableWidgetItem(rowNames[row]));
    m_sgStatus->setItem(row, 1, new QTableWidgetItem());
  }

  auto* scrollBox = new QScrollArea(this);
  m_scrollBox = scrollBox;
  scrollBox->setGeometry(272, 48, 308, 359);
  scrollBox->setWidgetResizable(true);
  scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollBox->setFrameShape(QFrame::NoFrame);
  // The flow gets no parent here; setWidget makes the scroll area own it. With widgetResizable the
  // area fits the flow to its viewport, and the minimum height that relayout sets makes it scroll
  // vertically.
  m_fpMon = new TileFlow;
  m_fpMon->setObjectName(QStringLiteral("fpMon"));
  m_fpMon->resize(311, 359);
  scrollBox->setWidget(m_fpMon);

  m_cbxTimer = new QComboBox(this);
  m_cbxTimer->setObjectName(QStringLiteral("cbxTimer"));
  m_cbxTimer->addItems({QStringLiteral("Manual"), QStringLiteral("5 detik"),
                        QStringLiteral("10 detik"), QStringLiteral("30 detik"),
                        QStringLiteral("1 menit"), QStringLiteral("5 menit")});
  // Item 1 (5 s) matches the timer's 5000 ms interval set below. Because this runs before the
  // connections are made, cbxTimerChange is not called for it.
  m_cbxTimer->setCurrentIndex(1);
  m_cbxTimer->setGeometry(8, 379, 148, 24);

  m_sbRefresh = new QToolButton(this);
  m_sbRefresh->setObjectName(QStringLiteral("sbRefresh"));
  m_sbRefresh->setText(QStringLiteral("Perbarui"));
  m_sbRefresh->setGeometry(160, 376, 103, 29);

  m_tmrMon = new QTimer(this);
  m_tmrMon->setObjectName(QStringLiteral("tmrMon"));
  m_tmrMon->setInterval(5000);

  // The button, the timer and the period box all lead into this window's handlers. With this as
  // the context object, the connections end when the window is destroyed.
  connect(m_sbRefresh, &QToolButton::clicked, this, [this] { sbRefreshClick(); });
  connect(m_tmrMon, &QTimer::timeout, this, [this] { sbRefreshClick(); });
  connect(m_cbxTimer, &QComboBox::currentIndexChanged, this, [this] { cbxTimerChange(); });
}

// Looks only at direct children, not grandchildren, and returns the first one with the key. It
// returns nullptr if none matches, and the setters ignore that.
QWidget* TF_Mon80::findChild(QWidget* tile, const QString& key) {
  for (QObject* child : tile->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget && widget->objectName() == key) return widget;
  }
  return nullptr;
}

void TF_Mon80::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // With a period chosen, the timer restarts from a full interval and a refresh runs at once. A
  // reopened window therefore shows current data instead of waiting up to five minutes.
  if (m_cbxTimer->currentIndex() <= 0) return;  // "Manual": the last refresh stays on show
  m_tmrMon->start();
  sbRefreshClick();
}

void TF_Mon80::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // This pairs with the start in showEvent and with the isVisible check in cbxTimerChange, so the
  // timer never refreshes a hidden window.
  m_tmrMon->stop();
}

void TF_Mon80::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Anchors of the design size 582 x 409: the grid grows down, the tile area both ways, and the
  // period box and the button keep to the bottom.
  const int grow = height() - 409;
  m_sgStatus->resize(260, std::max(0, 296 + grow));
  m_scrollBox->resize(std::max(0, width() - 582 + 308), std::max(0, 359 + grow));
  m_cbxTimer->move(8, 379 + grow);
  m_sbRefresh->move(160, 376 + grow);
}

void TF_Mon80::cbxTimerChange() {
  const int item = m_cbxTimer->currentIndex();
  // Item 0 (Manual) stops the timer, and so does -1, when the box has no selection. The guard also
  // keeps the index inside kTimerPeriodsMs.
  if (item < 1 || item >= static_cast<int>(kTimerPeriodsMs.size())) {
    m_tmrMon->stop();
    return;
  }
  m_tmrMon->setInterval(kTimerPeriodsMs[static_cast<std::size_t>(item)]);
  if (isVisible()) m_tmrMon->start();  // the timer never runs while the window is hidden
}

void TF_Mon80::sbRefreshClick() {
  // The flag lives in the shared console state, not in this window. It is cleared after either
  // catch, so a failed refresh does not block later ones.
  bool& running = m_sources.state->monitorRefreshRunning;  // the refresh button's Tag
  if (running) return;
  running = true;
  try {
    // There is one clock reading per refresh, so every tile judges idle time against the same
    // moment.
    const IdleLimits limits(m_sources.now());
    int active = 0;
    refreshTiles(active, limits);
    const QStringList values = monitorStatusValues(m_sources, active);
    for (int row = 0; row < values.size(); ++row) m_sgStatus->item(row, 1)->setText(values[row]);
  } catch (const std::exception& error) {
    m_sources.log(QStringLiteral("sbRefresh Exception: ") + QString::fromUtf8(error.what()));
  } catch (...) {
    m_sources.log(QStringLiteral("sbRefresh Exception: unknown error"));
  }
  running = false;
}

// Gathers the session tiles in child order together with their slot indices. The positions in
// plan.removeTiles index these two parallel lists.
void TF_Mon80::refreshTiles(int& active, const IdleLimits& limits) {
  QList<MonitorTile*> tiles;
  QList<int> tileSlots;
  for (QObject* child : m_fpMon->children()) {
    auto* tile = dynamic_cast<MonitorTile*>(child);
    // Children that are not a MonitorTile, or that carry tag -1, are left alone and not counted.
    if (!tile || tile->tag == -1) continue;
    tiles.append(tile);
    tileSlots.append(tile->tag);
  }
  const MonitorRefreshPlan plan = planMonitorRefresh(tileSlots, *m_sources.table);
  for (int position : plan.removeTiles) {
    delete tiles[position];  // its children go with it
    // The null entry makes the update loop below skip the freed tile, while the other positions
    // stay valid.
    tiles[position] = nullptr;
  }
  for (MonitorTile* tile : tiles) {
    if (tile) updateTile(tile, tile->tag, limits);
  }
  // New tiles are appended as the last children, so the flow places them after the kept ones.
  for (int index : plan.newSlots) addTile(index, limits);
  active = plan.active();
  // The flow is placed anew only when tiles came or went. Updates in place keep every tile's size
  // and position.
  if (!plan.removeTiles.isEmpty() || !plan.newSlots.isEmpty()) m_fpMon->relayout();
}

void TF_Mon80::updateTile(QWidget* tile, int index, const IdleLimits& limits) {
  // Uses the same texts as addTile, so an updated tile matches a freshly built one.
  const TileTexts texts = monitorTileTexts(*m_sources.table, index, limits);
  setTextIfChanged(findChild(tile, QStringLiteral("lbl1")), texts.lbl1);
  setTextIfChanged(findChild(tile, QStringLiteral("lbl2")), texts.lbl2);
  setTextIfChanged(findChild(tile, QStringLiteral("lbl3")), texts.lbl3);
  setIconIfChanged(findChild(tile, QStringLiteral("icon")), texts.icon);
}

void TF_Mon80::addTile(int index, const IdleLimits& limits) {
  const TileTexts texts = monitorTileTexts(*m_sources.table, index, limits);
  // The tile is parented to the flow, so relayout finds it. Its tag is the slot index that the
  // next refreshTiles passes to planMonitorRefresh.
  auto* tile = new MonitorTile(index, m_fpMon);
  tile->setFixedSize(kTileWidth, kTileHeight);
  tile->setFrameShape(QFrame::Box);
  tile->setLineWidth(1);
  tile->setAutoFillBackground(true);
  QPalette white = tile->palette();
  white.setColor(QPalette::Window, Qt::white);
  tile->setPalette(white);
  // Size 10 in DejaVu Sans's condensed face, in which an address line such as
  // "[10] 192.168.100.200" fits the tile.
  QFont font = tile->font();
  font.setPointSize(10);
  font.setStretch(QFont::SemiCondensed);
  tile->setFont(font);

  QLabel* lbl1 = makeKeyedLabel(tile, "lbl1");
  lbl1->setText(texts.lbl1);
  lbl1->move(kLabelLeft, 1);
  lbl1->adjustSize();
  // The name in its two lines keeps clear of the icon, and a name that does not fit ends in
  // "…", so the operator sees that it was cut.
  auto* lbl2 = makeKeyedLabel<WrappedLabel>(tile, "lbl2");
  lbl2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lbl2->setText(texts.lbl2);
  // lbl2 starts 5 pixels below lbl1, with +1 because QRect::bottom is the last pixel row. For
  // example, lbl1 at y 1 and 13 pixels high puts lbl2 at y 19, 26 high and 134 wide.
  lbl2->setGeometry(kLabelLeft, lbl1->geometry().bottom() + 1 + 5, kTileWidth - 6, 2 * lbl1->height());
  // Lines break at 73 - 3 - 3 = 67 pixels, clear of the icon at x 73, with at most two lines.
  lbl2->setLineLimits(kIconLeft - kLabelLeft - 3, 2);
  QLabel* lbl3 = makeKeyedLabel(tile, "lbl3");
  lbl3->setText(texts.lbl3);
  // lbl3 sits 3 pixels below lbl2; with lbl2 at y 19 and 26 high, lbl3 lands at y 48.
  lbl3->move(kLabelLeft, lbl2->geometry().bottom() + 1 + 3);
  lbl3->adjustSize();
  auto* icon = makeKeyedLabel<MonitorTileIcon>(tile, "icon");
  // At x 73 and y 83 - 67 = 16, the 64 x 64 icon ends at 136 and 79, which leaves 3 pixels inside
  // the tile's right and bottom edges.
  icon->setGeometry(kIconLeft, kTileHeight - 67, 64, 64);
  icon->setPixmap(pictures::monitorIcons().at(texts.icon));
  icon->tag = texts.icon;
  lbl3->raise();  // the login id stays readable over the icon's corner
  // A child added to a parent that is already shown stays hidden until it is shown itself.
  // relayout then moves it into place.
  tile->show();
}

}  // namespace console
