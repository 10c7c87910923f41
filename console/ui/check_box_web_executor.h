// The check box "Pelaksana Web" (cbxP80) as the web executor switch and the session timer see it:
// checked, enabled, and its Tag as the web server port.
#pragma once

#include <QCheckBox>
#include <QPointer>

#include "console/core/web_executor_box.h"

namespace console {

class CheckBoxWebExecutor : public WebExecutorBox {
 public:
  explicit CheckBoxWebExecutor(QCheckBox* box) : m_box(box) {}

  bool isChecked() const override { return m_box && m_box->isChecked(); }
  void setChecked(bool checked) override {
    if (m_box) m_box->setChecked(checked);
  }
  bool isEnabled() const override { return m_box && m_box->isEnabled(); }
  void setEnabled(bool enabled) override {
    if (m_box) m_box->setEnabled(enabled);
  }
  int port() const override { return m_box ? m_box->property("Tag").toInt() : 0; }

 private:
  QPointer<QCheckBox> m_box;
};

}  // namespace console
