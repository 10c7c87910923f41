// Shows one modal message box, its buttons named in the console's language, and maps its answer.
#include "console/ui/message_box_prompter.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace console {
namespace {

// Maps an answer to the standard button that stands for it; ask uses it only to find each shown
// button so it can be renamed.
QMessageBox::StandardButton standardButton(PromptAnswer answer) {
  switch (answer) {
    case PromptAnswer::Ok: return QMessageBox::Ok;
    case PromptAnswer::Cancel: return QMessageBox::Cancel;
    case PromptAnswer::Yes: return QMessageBox::Yes;
    case PromptAnswer::No: return QMessageBox::No;
  }
  // Reached only for a value outside the four enumerators.
  return QMessageBox::Cancel;
}

}  // namespace

PromptAnswer MessageBoxPrompter::ask(const QString& caption, const QString& text, PromptIcon icon,
                                     PromptButtons buttons) {
  // Critical is the icon for any value not matched below.
  QMessageBox::Icon boxIcon = QMessageBox::Critical;
  switch (icon) {
    case PromptIcon::Error: boxIcon = QMessageBox::Critical; break;
    case PromptIcon::Warning: boxIcon = QMessageBox::Warning; break;
    case PromptIcon::Information: boxIcon = QMessageBox::Information; break;
    case PromptIcon::Question: boxIcon = QMessageBox::Question; break;
  }
  QMessageBox::StandardButtons shown = QMessageBox::Cancel;
  switch (buttons) {
    case PromptButtons::Ok: shown = QMessageBox::Ok; break;
    case PromptButtons::Cancel: shown = QMessageBox::Cancel; break;
    case PromptButtons::YesNo: shown = QMessageBox::Yes | QMessageBox::No; break;
  }
  // Logged before the box opens, so the log holds the message even while the modal box is still
  // waiting.
  if (m_log) m_log(QStringLiteral("Quill box ") + caption + QStringLiteral(": ") + text);
  QMessageBox box(boxIcon, caption, text, shown, m_parent);
  // box.button gives null for a button the box does not show, so only the shown ones are renamed,
  // e.g. YesNo renames just Yes and No.
  for (PromptAnswer answer : {PromptAnswer::Ok, PromptAnswer::Cancel, PromptAnswer::Yes, PromptAnswer::No}) {
    if (QAbstractButton* button = box.button(standardButton(answer))) button->setText(buttonText(answer));
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Ok: return PromptAnswer::Ok;
    // Any other result, such as closing the box, counts as No on a YesNo box and as Cancel
    // otherwise.
    default: return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
  }
}

}  // namespace console
