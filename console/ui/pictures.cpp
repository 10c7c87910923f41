// Simple drawings made with QPainter, so the console ships no picture files.
#include "console/ui/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace console::pictures {
namespace {

// kRed fills the menu discs and the vbox hub; kDark draws the tile outlines and the save glyph's
// border.
const QColor kRed(0xC6, 0x28, 0x28);
const QColor kDark(0x37, 0x47, 0x4F);

// A new QPixmap's pixels are undefined, so each drawing starts from a fully transparent one and
// only what is painted shows.
QPixmap blank(int w, int h) {
  QPixmap pixmap(w, h);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// The 58 px disc sits 3 px inside the 64 px square, leaving room for the 3 px outline, which is
// the fill darkened by factor 140.
QPixmap circleIcon(const QColor& fill) {
  QPixmap icon = blank(64, 64);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(fill.darker(140), 3));
  painter.setBrush(fill);
  painter.drawEllipse(QRectF(3, 3, 58, 58));
  return icon;
}

// The origin moves to the centre (32, 32); the hour hand always points up, and the minute hand
// turns clockwise by minuteHandAngle degrees, so 90 would point it at three o'clock.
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

QPixmap bannerMark() {
  QPixmap pixmap = blank(56, 56);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 4));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(6, 6, 44, 44));
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  QPainterPath quill;  // a feather pen across the ring
  // The two curves leave from and return to (18, 40), so the shape closes and is filled white with
  // no outline.
  quill.moveTo(18, 40);
  quill.cubicTo(22, 24, 32, 16, 42, 12);
  quill.cubicTo(38, 24, 30, 34, 18, 40);
  p.drawPath(quill);
  return pixmap;
}

// The 20 pt name fills the top 36 px and the 8 pt subtitle the band from 34 to 52, both
// right-aligned to end at the pixmap's right edge.
QPixmap bannerTitle() {
  QPixmap pixmap = blank(240, 56);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setPen(Qt::white);
  QFont font("DejaVu Sans", 20, QFont::Bold);
  p.setFont(font);
  p.drawText(QRect(0, 0, 240, 36), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Ovela Quill"));
  font.setPointSize(8);
  font.setBold(false);
  p.setFont(font);
  p.drawText(QRect(0, 34, 240, 18), Qt::AlignRight | Qt::AlignVCenter,
             QStringLiteral("Konsol Pelaksana Ujian"));
  return pixmap;
}

// kind is compared as Latin-1 text; any kind not matched below, "web" among them, gets the globe
// of the last branch.
QPixmap tileIcon(const char* kind) {
  const QString name = QString::fromLatin1(kind);
  QPixmap pixmap = blank(32, 32);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kDark, 2));
  p.setBrush(Qt::NoBrush);
  if (name == "os") {
    p.drawRoundedRect(QRectF(3, 5, 26, 18), 2, 2);
    p.drawLine(11, 27, 21, 27);
    p.drawLine(16, 23, 16, 27);
  } else if (name == "cpu") {
    p.drawRect(QRectF(8, 8, 16, 16));
    // i takes 11, 16 and 21: three pins on each of the chip's four sides.
    for (int i = 11; i <= 21; i += 5) {
      p.drawLine(i, 3, i, 8);
      p.drawLine(i, 24, i, 29);
      p.drawLine(3, i, 8, i);
      p.drawLine(24, i, 29, i);
    }
  } else if (name == "ram") {
    p.drawRect(QRectF(3, 10, 26, 12));
    // x takes 7, 11, 15, 19 and 23: five contacts under the module.
    for (int x = 7; x <= 23; x += 4) p.drawLine(x, 22, x, 26);
  } else if (name == "disk" || name == "vbox") {
    p.drawEllipse(QRectF(5, 5, 22, 22));
    p.setBrush(name == "vbox" ? kRed : kDark);
    p.drawEllipse(QRectF(13, 13, 6, 6));
  } else if (name == "dhcp" || name == "pxe") {
    p.drawRect(QRectF(12, 3, 8, 7));
    p.drawRect(QRectF(3, 22, 8, 7));
    p.drawRect(QRectF(21, 22, 8, 7));
    p.drawLine(16, 10, 16, 16);
    p.drawLine(7, 16, 25, 16);
    p.drawLine(7, 16, 7, 22);
    p.drawLine(25, 16, 25, 22);
  } else {
    p.drawEllipse(QRectF(4, 4, 24, 24));
    p.drawLine(4, 16, 28, 16);
    p.drawEllipse(QRectF(10, 4, 12, 24));
  }
  return pixmap;
}

// Each index gets the red disc; 0 and 1 get their marks, and any other value, negatives included,
// gets the question mark.
QPixmap menuImage(int index) {
  QPixmap pixmap = blank(22, 22);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kRed);
  p.drawEllipse(QRectF(1, 1, 20, 20));
  p.setPen(QPen(Qt::white, 2));
  if (index == 0) {  // "i"
    p.drawPoint(11, 6);
    p.drawLine(11, 9, 11, 16);
  } else if (index == 1) {  // a gear-like cross
    p.drawLine(11, 5, 11, 17);
    p.drawLine(5, 11, 17, 11);
    p.drawEllipse(QRectF(8, 8, 6, 6));
  } else {  // "?"
    p.setFont(QFont("DejaVu Sans", 10, QFont::Bold));
    p.drawText(QRect(0, 0, 22, 22), Qt::AlignCenter, QStringLiteral("?"));
  }
  return pixmap;
}

// Not cleared to transparent first: the gradient, from the top-left to the bottom-right corner,
// covers every pixel.
QPixmap bannerPicture(QSize size) {
  QPixmap picture(size);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, size.width(), size.height());
  gradient.setColorAt(0, QColor(0xb0, 0x10, 0x10));
  gradient.setColorAt(1, QColor(0xff, 0x8c, 0x1a));
  painter.fillRect(picture.rect(), gradient);
  return picture;
}

QPixmap saveGlyph() {
  QPixmap pixmap = blank(16, 16);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kDark, 1));
  p.setBrush(QColor(0x3a, 0x6e, 0xa5));
  QPainterPath body;  // the diskette with its cut corner
  // Half-pixel coordinates put the 1 px outline on pixel centres, so the antialiased edges stay
  // sharp.
  body.moveTo(1.5, 1.5);
  body.lineTo(12, 1.5);
  body.lineTo(14.5, 4);
  body.lineTo(14.5, 14.5);
  body.lineTo(1.5, 14.5);
  body.closeSubpath();
  p.drawPath(body);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xe8, 0xe8, 0xe8));
  p.drawRect(QRectF(4, 2, 7, 4.5));  // the shutter
  p.setBrush(Qt::white);
  p.drawRect(QRectF(3.5, 9, 9, 5));  // the label
  p.setBrush(kDark);
  p.drawRect(QRectF(8.5, 2.5, 1.5, 3.5));
  return pixmap;
}

const QList<QPixmap>& monitorIcons() {
  // Built once, on the first call, and kept for the program's life, so the returned reference
  // stays valid; as with any QPixmap, the application object must exist by then.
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

}  // namespace console::pictures
