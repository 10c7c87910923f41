// The web executor switch's view of the check box "Pelaksana Web": checked (wanted on), enabled
// (its switch is not running) and its tag (the web server port), kept in the console state. The
// window's box also shows each change on its check box.
#pragma once

#include "console/core/console_state.h"

namespace console {

class WebExecutorBox {
 public:
  virtual ~WebExecutorBox() = default;
  virtual bool isChecked() const = 0;
  // May run the change handler again, as a check box does; the handler's guard is Enabled.
  virtual void setChecked(bool checked) = 0;
  virtual bool isEnabled() const = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual int port() const = 0;
};

// The box as the console state's cbxP80 fields alone, for tests and for a module that runs
// without a window.
class StateWebExecutorBox : public WebExecutorBox {
 public:
  explicit StateWebExecutorBox(WebExecutorControls& controls) : m_controls(controls) {}

  bool isChecked() const override { return m_controls.checked; }
  void setChecked(bool checked) override { m_controls.checked = checked; }
  bool isEnabled() const override { return m_controls.enabled; }
  void setEnabled(bool enabled) override { m_controls.enabled = enabled; }
  int port() const override { return m_controls.port; }

 private:
  WebExecutorControls& m_controls;
};

}  // namespace console
