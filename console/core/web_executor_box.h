// The state the web executor check box carries: checked (wanted on), enabled (its switch is not
// running) and its tag (the web server port). The window implements it over its check box.
#pragma once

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

// The box as plain values, for tests and for a module that runs without a window.
class PlainWebExecutorBox : public WebExecutorBox {
 public:
  bool checked = false;
  bool enabled = true;
  int tag = 80;

  bool isChecked() const override { return checked; }
  void setChecked(bool value) override { checked = value; }
  bool isEnabled() const override { return enabled; }
  void setEnabled(bool value) override { enabled = value; }
  int port() const override { return tag; }
};

}  // namespace console
