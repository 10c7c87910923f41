// A Prompter for tests: answers from a script set in advance (Yes for questions and the only
// button otherwise when the script is empty) and records every box it was asked to show.
#pragma once

#include <deque>
#include <vector>

#include "console/core/prompter.h"

namespace console::testing {

struct AskedBox {
  QString caption;
  QString text;
  PromptIcon icon;
  PromptButtons buttons;
};

class ScriptedPrompter : public Prompter {
 public:
  void answerNext(PromptAnswer answer) { m_script.push_back(answer); }

  PromptAnswer ask(const QString& caption, const QString& text, PromptIcon icon,
                   PromptButtons buttons) override {
    asked.push_back({caption, text, icon, buttons});
    if (!m_script.empty()) {
      PromptAnswer answer = m_script.front();
      m_script.pop_front();
      return answer;
    }
    return defaultAnswer(buttons);
  }

  std::vector<AskedBox> asked;

 private:
  std::deque<PromptAnswer> m_script;
};

}  // namespace console::testing
