// The monitor's tile parts that carry a number (their Tag): the tile with
// its slot index and the icon with the index of the picture it shows.
#pragma once

#include <QFrame>
#include <QLabel>

namespace console {

class MonitorTile : public QFrame {
 public:
  MonitorTile(int slotIndex, QWidget* parent) : QFrame(parent), tag(slotIndex) {}
  int tag;  // the slot index; -1 marks a panel that is not a session tile
};

class MonitorTileIcon : public QLabel {
 public:
  using QLabel::QLabel;
  int tag = -1;  // the index in imgl64 of the picture shown
};

}  // namespace console
