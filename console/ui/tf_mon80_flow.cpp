// Flow placement of fixed-size tiles with 5 pixels of spacing to the left and above each.
#include "console/ui/tf_mon80_flow.h"

#include <QResizeEvent>

namespace console {

void TileFlow::relayout() {
  constexpr int kSpacing = 5;
  int x = 0;
  int y = 0;
  int rowHeight = 0;
  for (QObject* child : children()) {
    auto* tile = qobject_cast<QWidget*>(child);
    if (!tile) continue;
    const QSize size = tile->size();
    if (x > 0 && x + kSpacing + size.width() > width()) {  // row full: next row
      x = 0;
      y += kSpacing + rowHeight;
      rowHeight = 0;
    }
    tile->move(x + kSpacing, y + kSpacing);
    x += kSpacing + size.width();
    rowHeight = std::max(rowHeight, size.height());
  }
  setMinimumHeight(y + kSpacing + rowHeight);
}

void TileFlow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (event->size().width() != event->oldSize().width()) relayout();
}

}  // namespace console
