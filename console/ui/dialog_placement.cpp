// Centring a dialog frame on frame. The dialog is placed by its window's position, with the
// frame around it: before its first showing a dialog has no frame yet, so the owner's frame
// margins stand in for its own (the same window manager draws both).
#include "console/ui/dialog_placement.h"

#include <QWidget>

namespace console {
namespace {

QMargins frameMargins(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect inner = window.geometry();
  return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
          frame.bottom() - inner.bottom()};
}

}  // namespace

void centreOnOwner(QWidget& dialog) {
  QWidget* owner = dialog.parentWidget();
  if (!owner) return;
  owner = owner->window();
  while (owner->parentWidget()) owner = owner->parentWidget()->window();
  const QMargins margins = dialog.frameGeometry() != dialog.geometry() ? frameMargins(dialog) : frameMargins(*owner);
  const QRect ownerFrame = owner->frameGeometry();
  const QSize frame = dialog.size().grownBy(margins);
  const QPoint frameTopLeft(ownerFrame.x() + (ownerFrame.width() - frame.width()) / 2,
                            ownerFrame.y() + (ownerFrame.height() - frame.height()) / 2);
  dialog.setGeometry(QRect(frameTopLeft + QPoint(margins.left(), margins.top()), dialog.size()));
}

void CentredDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  centreOnOwner(*this);
}

}  // namespace console
