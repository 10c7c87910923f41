// The web executor switch as the switch handler and the session timer see it: the console state's
// cbxP80 fields, shown on the check box "Pelaksana Web" whenever the switch changes them.
#pragma once

#include <QCheckBox>
#include <QPointer>

#include "console/core/console_state.h"
#include "console/core/web_executor_box.h"

namespace console {

class CheckBoxWebExecutor : public WebExecutorBox {
 public:
  CheckBoxWebExecutor(WebExecutorControls& controls, QCheckBox* box) : m_controls(controls), m_box(box) {}

  bool isChecked() const override { return m_controls.checked; }
  // Shown with the box's change signal, so that the change handler runs again, as it does for
  // the operator's click; its guard (Enabled) keeps it from acting twice.
  void setChecked(bool checked) override {
    m_controls.checked = checked;
    if (m_box) m_box->setChecked(checked);
  }
  bool isEnabled() const override { return m_controls.enabled; }
  void setEnabled(bool enabled) override {
    m_controls.enabled = enabled;
    if (m_box) m_box->setEnabled(enabled);
  }
  int port() const override { return m_controls.port; }

 private:
  WebExecutorControls& m_controls;
  QPointer<QCheckBox> m_box;
};

}  // namespace console
