// The web executor switch as the switch handler and the session timer see it: the console state's
// cbxP80 fields, shown on the check box "Pelaksana Web" whenever the switch changes them.
#pragma once

#include <QCheckBox>
#include <QPointer>

#include "console/core/console_state.h"
#include "console/core/web_executor_box.h"

namespace console {

class CheckBoxWebExecutor : public StateWebExecutorBox {
 public:
  CheckBoxWebExecutor(WebExecutorControls& controls, QCheckBox* box) : StateWebExecutorBox(controls), m_box(box) {}

  // Shown with the box's change signal, so that the change handler runs again, as it does for
  // the operator's click; its guard (Enabled) keeps it from acting twice.
  void setChecked(bool checked) override {
    StateWebExecutorBox::setChecked(checked);
    if (m_box) m_box->setChecked(checked);
  }
  void setEnabled(bool enabled) override {
    StateWebExecutorBox::setEnabled(enabled);
    if (m_box) m_box->setEnabled(enabled);
  }

 private:
  QPointer<QCheckBox> m_box;
};

}  // namespace console
