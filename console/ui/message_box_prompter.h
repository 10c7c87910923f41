// The real Prompter: a QMessageBox with the caption, text, icon and buttons asked for.
#pragma once

#include <functional>

#include "console/core/prompter.h"

class QWidget;

namespace console {

class MessageBoxPrompter : public Prompter {
 public:
  explicit MessageBoxPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
  void setParent(QWidget* parent) { m_parent = parent; }
  // Where each box's caption and text go as it is shown: the debug log, so that what the
  // operator was told can be read back.
  void setLog(std::function<void(const QString&)> log) { m_log = std::move(log); }
  PromptAnswer ask(const QString& caption, const QString& text, PromptIcon icon,
                   PromptButtons buttons) override;

 private:
  QWidget* m_parent;
  std::function<void(const QString&)> m_log;
};

}  // namespace console
