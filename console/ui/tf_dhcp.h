// TF_DHCP, the DHCP settings dialog: the server address, network and CIDR, their check, and the
// range (addrList) that unlocks the main window's DHCP and network boot buttons.
#pragma once

#include <functional>

#include "console/core/dhcp_range.h"
#include "console/ui/dialog_placement.h"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace console {

class Prompter;

class TF_DHCP : public CentredDialog {
  Q_OBJECT

 public:
  TF_DHCP(Prompter& prompter, QWidget* owner);

  // What validate does to the main window's btnDHCP and btnPXE: locks both when it starts and
  // unlocks them when the settings are valid. The main window passes it to the console state.
  void setServerButtonsSwitch(std::function<void(bool)> enable) { m_enableServerButtons = std::move(enable); }

  // Replaces the address choices by the lines of `text`; the chosen one stays chosen when present.
  void setIPList(const QString& text);
  void cbServerChange();
  // Empty when the settings are valid (addrList then holds the range), else what is wrong.
  QString validate();
  void sbSimpanClick();

  // Read by the DHCP start: index 0, index 2 and the last entry.
  const AddrList& addrList() const { return m_addrList; }

  QComboBox* cbServer() const { return m_cbServer; }
  QLineEdit* edNetwork() const { return m_edNetwork; }
  QLineEdit* edCIDR() const { return m_edCIDR; }

 private:
  void enableMainButtons(bool on);

  Prompter& m_prompter;
  QComboBox* m_cbServer;
  QLineEdit* m_edNetwork;
  QLineEdit* m_edCIDR;
  QToolButton* m_sbSimpan;
  std::function<void(bool)> m_enableServerButtons;
  AddrList m_addrList;
};

}  // namespace console
