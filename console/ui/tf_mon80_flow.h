// The monitor's tile area (fpMon): places its child tiles left to right, then top to bottom, in
// the order they were added, and grows tall enough for all of them so that its scroll box scrolls.
#pragma once

#include <QWidget>

namespace console {

class TileFlow : public QWidget {
  Q_OBJECT

 public:
  explicit TileFlow(QWidget* parent = nullptr) : QWidget(parent) {}

  // Places the tiles anew; called after tiles were added or freed.
  void relayout();

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace console
