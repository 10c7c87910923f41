// The boxes of a close that nobody watches (the program was told to end by a signal): each box's
// text goes to the debug log and it gets the answer an operator ending the program would give.
#pragma once

#include <functional>

#include "console/core/prompter.h"

namespace console {

class UnattendedPrompter : public Prompter {
 public:
  explicit UnattendedPrompter(std::function<void(const QString&)> log) : m_log(std::move(log)) {}

  PromptAnswer ask(const QString& caption, const QString& text, PromptIcon, PromptButtons buttons) override {
    if (m_log) m_log(QStringLiteral("Quill unattended box ") + caption + QStringLiteral(": ") + text);
    return defaultAnswer(buttons);
  }

 private:
  std::function<void(const QString&)> m_log;
};

}  // namespace console
