// Where the console's dialogs open: centred on the main window (the outermost window that owns
// them), whatever the window manager or its absence would choose.
#pragma once

#include <QDialog>

namespace console {

// Moves `dialog` so that its frame is centred on its outermost owner's frame. Called as the
// dialog is shown; a dialog without an owner stays where it is.
void centreOnOwner(QWidget& dialog);

// The console's dialogs: each opens centred on the main window.
class CentredDialog : public QDialog {
  Q_OBJECT

 public:
  using QDialog::QDialog;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace console
