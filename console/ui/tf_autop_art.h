// Pictures drawn in code for the auto-relay, monitor and web server settings windows: the
// banner behind their headers and the monitor's three 64 x 64 tile icons.
#pragma once

#include <QList>
#include <QPixmap>
#include <QSize>

namespace console {

// A red-to-orange banner of the given size.
QPixmap bannerPicture(QSize size);

// imgl64: index 0 active (green, check mark), 1 idle 5 minutes or more (amber clock),
// 2 idle 10 minutes or more (red clock with a bar).
const QList<QPixmap>& monitorIcons();

}  // namespace console
