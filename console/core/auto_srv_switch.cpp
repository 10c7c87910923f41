// cbxAutoPChange: the box's own Enabled state guards against re-entry while the switch runs.
#include "console/core/auto_srv_switch.h"

namespace console {

void AutoSrvSwitch::cbxAutoPChange(AutoPControls& controls, const QString& serverIP) {
  // A box that is already disabled means a switch is still running, so the change is dropped.
  if (!controls.cbxAutoPEnabled) return;
  controls.cbxAutoPEnabled = false;
  // This guard re-enables the box on every way out, including an exception thrown by the factory.
  struct EnableAtEnd {
    AutoPControls& controls;
    ~EnableAtEnd() { controls.cbxAutoPEnabled = true; }
  } enableAtEnd{controls};
  controls.btnSetAutoPEnabled = false;
  if (controls.cbxAutoPChecked) {
    m_trdAutoSrv = m_factory(serverIP);
    // Entries for responders that have deleted themselves read null and are pruned here, so the
    // list only grows with live ones.
    m_started.removeAll(nullptr);
    m_started.append(m_trdAutoSrv);
  } else if (m_trdAutoSrv) {
    // This only asks the responder to stop; it ends within about a second, deletes itself and then
    // m_trdAutoSrv reads null.
    m_trdAutoSrv->terminateResponder();
  }
  controls.lblAutoPPing = QStringLiteral("---");
  controls.btnSetAutoPEnabled = true;
}

void AutoSrvSwitch::stopForClose() {
  // An entry already deleted reads null and is skipped.
  for (const QPointer<TTrdAutoSrv>& responder : m_started) {
    if (responder) responder->stopAndWait();
  }
}

}  // namespace console
