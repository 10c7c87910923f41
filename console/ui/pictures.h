// The console's own pictures, drawn when first needed: the banner's two pictures, the tiles'
// icons and the menu's 22 x 22 images (imgl22).
#pragma once

#include <QPixmap>

namespace console::pictures {

QPixmap bannerMark();   // the round mark at the banner's left
QPixmap bannerTitle();  // the program's name drawn at the banner's right
// A tile icon (32 x 32): "os", "cpu", "ram", "disk", "vbox", "dhcp", "pxe", "web".
QPixmap tileIcon(const char* kind);
// Image `index` of imgl22: 0 information, 1 management, 2 about.
QPixmap menuImage(int index);

}  // namespace console::pictures
