// The auto-relay check box's switch (cbxAutoPChange) over plain control state, and the reference
// to the running discovery responder.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

#include "console/core/auto_srv.h"
#include "console/core/console_state.h"

namespace console {

class AutoSrvSwitch {
 public:
  // Makes a running responder for an address; the console's makes a TTrdAutoSrv on port 1611
  // whose showRemote sets lblAutoPPing.
  using Factory = std::function<TTrdAutoSrv*(const QString& serverIP)>;

  explicit AutoSrvSwitch(Factory factory) : m_factory(std::move(factory)) {}

  // OnChange of cbxAutoP: ticked starts a responder with `serverIP`, unticked tells the running
  // one to stop. Nothing happens while the box is disabled. `controls` is read and written back.
  void cbxAutoPChange(AutoPControls& controls, const QString& serverIP);

  // The running responder, or null when none was started or it has ended and gone.
  TTrdAutoSrv* trdAutoSrv() const { return m_trdAutoSrv.data(); }

  // For the console's close: stops every responder not yet gone (a stopping one included) and
  // waits for their end, so that none outlives the program or touches a destroyed window.
  void stopForClose();

 private:
  Factory m_factory;
  QPointer<TTrdAutoSrv> m_trdAutoSrv;
  // Every responder started and not yet deleted: one switched off may still be in its last pass.
  QList<QPointer<TTrdAutoSrv>> m_started;
};

}  // namespace console
