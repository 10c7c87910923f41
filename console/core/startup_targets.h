// What the start-up timer acts on: the main window's address query, check boxes and buttons,
// the DHCP settings dialog and the boxes. The main window provides it; tests may fake it.
#pragma once

#include <QString>
#include <QStringList>

namespace console {

class Prompter;

class StartupTargets {
 public:
  virtual ~StartupTargets() = default;
  virtual QString getLocalIPList() = 0;
  // --autojt: cbxAutoP enabled, then checked (its change handler starts the responder).
  virtual void switchAutoRelayOn() = 0;
  // --dhcp: the dialog's choices from `localList`, the server chosen from `values` (or the first
  // entry), class defaults, then network and CIDR from `values`; returns validate's message.
  virtual QString prepareDhcp(const QString& localList, const QStringList& values) = 0;
  // The DHCP and boot file server handlers; they catch no error, so one ends the start-up run.
  virtual void btnDHCPClick() = 0;
  virtual void btnPXEClick() = 0;
  // --jtweb: cbxP80.Tag := port when one is given, then cbxP80 checked.
  virtual void switchWebExecutorOn(const int* port) = 0;
  virtual Prompter& prompter() = 0;
};

}  // namespace console
