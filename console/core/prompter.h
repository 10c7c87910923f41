// Prompter: the one way the console asks the operator something or tells them something (a
// message box with caption, text, icon and buttons). The windows use the QMessageBox one; tests
// script the answers and record what was asked.
#pragma once

#include <QString>

#include <exception>

namespace console {

enum class PromptIcon { Error, Warning, Information, Question };
enum class PromptButtons { Ok, Cancel, YesNo };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// The boxes' buttons speak the console's language, as their captions and texts do; "&" marks the
// letter that Alt presses the button with.
inline QString buttonText(PromptAnswer answer) {
  switch (answer) {
    case PromptAnswer::Yes: return QStringLiteral("&Ya");
    case PromptAnswer::No: return QStringLiteral("&Tidak");
    case PromptAnswer::Ok: return QStringLiteral("OK");
    case PromptAnswer::Cancel: break;
  }
  return QStringLiteral("Batal");
}

// The caption of an error box whose handler has no caption of its own to give.
inline const QString kGeneralErrorCaption = QStringLiteral("Kesalahan");

// The answer of a box that nobody answers: Yes to a question, otherwise its only button.
inline PromptAnswer defaultAnswer(PromptButtons buttons) {
  switch (buttons) {
    case PromptButtons::YesNo: return PromptAnswer::Yes;
    case PromptButtons::Ok: return PromptAnswer::Ok;
    case PromptButtons::Cancel: break;
  }
  return PromptAnswer::Cancel;
}

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual PromptAnswer ask(const QString& caption, const QString& text, PromptIcon icon,
                           PromptButtons buttons) = 0;

  // An error box: error icon and a single Cancel button.
  void showError(const QString& caption, const QString& text) {
    ask(caption, text, PromptIcon::Error, PromptButtons::Cancel);
  }
  // The box of an error that no handler caught, as the class library shows one: the program's
  // title as caption and the error's message.
  void showUncaughtError(const std::exception& error) {
    showError(QStringLiteral("Ovela Quill"), QString::fromUtf8(error.what()));
  }
  // A question: Yes and No; true only on Yes.
  bool confirm(const QString& caption, const QString& text) {
    return ask(caption, text, PromptIcon::Question, PromptButtons::YesNo) == PromptAnswer::Yes;
  }
};

}  // namespace console
