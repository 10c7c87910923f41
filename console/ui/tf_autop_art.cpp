// The drawn pictures: simple shapes, so that no image files need to ship.
#include "console/ui/tf_autop_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace console {
namespace {

// Inset 3 px so the 3 px outline, centred on the disc's edge, stays inside the 64 px square; the
// transparent fill keeps the corners clear.
QPixmap circleIcon(const QColor& fill) {
  QPixmap icon(64, 64);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(fill.darker(140), 3));
  painter.setBrush(fill);
  painter.drawEllipse(QRectF(3, 3, 58, 58));
  return icon;
}

// The rotation is clockwise in degrees about the centre set by translate, so only the hand drawn
// after it turns.
void drawClock(QPixmap& icon, int minuteHandAngle) {
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
  painter.translate(32, 32);
  painter.drawLine(0, 0, 0, -20);  // hour hand at twelve
  painter.rotate(minuteHandAngle);
  painter.drawLine(0, 0, 0, -15);
}

}  // namespace

// The gradient runs corner to corner and covers the whole pixmap, so no transparent fill is needed
// first.
QPixmap bannerPicture(QSize size) {
  QPixmap picture(size);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, size.width(), size.height());
  gradient.setColorAt(0, QColor(0xb0, 0x10, 0x10));
  gradient.setColorAt(1, QColor(0xff, 0x8c, 0x1a));
  painter.fillRect(picture.rect(), gradient);
  return picture;
}

const QList<QPixmap>& monitorIcons() {
  // Made once on first use and kept; indexes 0, 1 and 2 follow the order of the list built below.
  static const QList<QPixmap> icons = [] {
    QPixmap active = circleIcon(QColor(0x2e, 0xa0, 0x43));
    {
      QPainter painter(&active);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      QPainterPath check;
      check.moveTo(18, 33);
      check.lineTo(28, 43);
      check.lineTo(46, 22);
      painter.drawPath(check);
    }
    QPixmap idle5 = circleIcon(QColor(0xf0, 0xa8, 0x00));
    drawClock(idle5, 150);
    QPixmap idle10 = circleIcon(QColor(0xd0, 0x20, 0x20));
    drawClock(idle10, 300);
    return QList<QPixmap>{active, idle5, idle10};
  }();
  return icons;
}

}  // namespace console
