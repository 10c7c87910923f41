// TF_Mon80, the monitor window: a status grid and one tile per active participant session, with
// an icon for how long the participant has been idle; refreshed on a timer while shown.
#pragma once

#include <QWidget>

#include "console/core/monitor_model.h"

class QComboBox;
class QTableWidget;
class QTimer;
class QToolButton;

namespace console {

class TileFlow;

class TF_Mon80 : public QWidget {
  Q_OBJECT

 public:
  // Created hidden at program start; closing it only hides it. `sources.state` must be set.
  explicit TF_Mon80(MonitorSources sources, QWidget* parent = nullptr);

  // The refresh (also run by the timer and on showing): updates the grid, updates the tiles in
  // place, frees the tiles of entries no longer in use and adds tiles for new ones at the end.
  // A refresh asked for while one runs returns at once.
  void sbRefreshClick();
  void cbxTimerChange();

  // The first child of `tile` whose hint key equals `key` ("lbl1", "lbl2", "lbl3", "icon").
  static QWidget* findChild(QWidget* tile, const QString& key);
  using QObject::findChild;

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  void hideEvent(QHideEvent* event) override;  // FormHide, FormClose
  void resizeEvent(QResizeEvent* event) override;  // the controls' anchors

 private:
  void refreshTiles(int& active, const IdleLimits& limits);
  void updateTile(QWidget* tile, int index, const IdleLimits& limits);
  void addTile(int index, const IdleLimits& limits);

  MonitorSources m_sources;
  QTableWidget* m_sgStatus;
  QWidget* m_scrollBox;
  TileFlow* m_fpMon;
  QComboBox* m_cbxTimer;
  QToolButton* m_sbRefresh;
  QTimer* m_tmrMon;
};

}  // namespace console
