// The real Prompter: a QMessageBox with the caption, text, icon and buttons asked for.
#pragma once

#include "console/core/prompter.h"

class QWidget;

namespace console {

class MessageBoxPrompter : public Prompter {
 public:
  explicit MessageBoxPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
  void setParent(QWidget* parent) { m_parent = parent; }
  PromptAnswer ask(const QString& caption, const QString& text, PromptIcon icon,
                   PromptButtons buttons) override;

 private:
  QWidget* m_parent;
};

}  // namespace console
