// TF_AutoP, the auto-relay dialog: which address the discovery responder gives to the clients
// (one of this computer's, or another computer's typed in). Created anew for every opening.
#pragma once

#include <QString>

#include <functional>

#include "console/ui/dialog_placement.h"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace console {

class Prompter;

// What the dialog reads of the console state and whom it tells the address chosen.
struct AutoPHost {
  std::function<QString()> serverIP;                    // the site exam server address
  // Simpan with a valid address: it becomes the server address and cbxAutoP may be switched on.
  std::function<void(const QString&)> addressChosen;
  QString confPath;                                     // the settings file, for sbConfClick
  std::function<bool()> p80Checked;                     // cbxP80, for sbConfClick
};

class TF_AutoP : public CentredDialog {
  Q_OBJECT

 public:
  // Frees itself when closed.
  TF_AutoP(AutoPHost host, Prompter& prompter, QWidget* owner);

  // The address choices from the address list (one a line) and the current address preselected:
  // found among them in mode 0, otherwise typed in relay mode; none when the server address is empty.
  void setIPList(const QString& list);

  void cbServerChange();
  void sbSimpanClick();
  void sbConfClick();

 private:
  AutoPHost m_host;
  Prompter& m_prompter;
  QComboBox* m_cbServer;
  QComboBox* m_cbServerIP;
  QLineEdit* m_edServerIP;
  QToolButton* m_sbSimpan;
  QToolButton* m_sbConf;
};

}  // namespace console
