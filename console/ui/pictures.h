// The console's own pictures, drawn in code so that no image files need to ship: the main
// window's banner pictures, tile icons and menu images (imgl22), the dialogs' banner, the save
// button's glyph and the monitor's tile icons (imgl64).
#pragma once

#include <QList>
#include <QPixmap>
#include <QSize>

namespace console::pictures {

QPixmap bannerMark();   // the round mark at the banner's left
QPixmap bannerTitle();  // the program's name drawn at the banner's right
// A tile icon (32 x 32): "os", "cpu", "ram", "disk", "vbox", "dhcp", "pxe", "web".
QPixmap tileIcon(const char* kind);
// Image `index` of imgl22: 0 information, 1 management, 2 about.
QPixmap menuImage(int index);

// A red-to-orange banner of the given size, behind the headers of the auto-relay, monitor and
// web server settings windows.
QPixmap bannerPicture(QSize size);

// The glyph of a "Simpan" button (16 x 16): a diskette.
QPixmap saveGlyph();

// imgl64: index 0 active (green, check mark), 1 idle 5 minutes or more (amber clock),
// 2 idle 10 minutes or more (red clock).
const QList<QPixmap>& monitorIcons();

}  // namespace console::pictures
