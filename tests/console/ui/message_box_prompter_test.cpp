// The real message box as the prompter makes it: caption, text, icon, buttons named in the
// console's language, and the answer that each button, Esc and Return give.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "console/ui/message_box_prompter.h"

namespace console {
namespace {

struct SeenBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;  // sorted
  QString problem;
};

// Asks through the prompter; once its box is open, notes what it shows and presses `press`: a
// button by its text, or the key "Escape" or "Return".
PromptAnswer askAndPress(PromptIcon icon, PromptButtons buttons, const QString& press, SeenBox& seen) {
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    poll.stop();
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
    seen.buttons.sort();
    if (press == "Escape" || press == "Return") {
      QTest::keyClick(box, press == "Escape" ? Qt::Key_Escape : Qt::Key_Return);
    } else {
      const QList<QAbstractButton*> all = box->buttons();
      auto it = std::find_if(all.begin(), all.end(), [&](QAbstractButton* b) { return b->text() == press; });
      if (it != all.end()) (*it)->click();
    }
    if (box->isVisible()) {  // the press did not answer: end the box rather than hang
      seen.problem = "the box stayed open after " + press;
      box->done(-1);
    }
  });
  poll.start();
  MessageBoxPrompter prompter;
  return prompter.ask(QStringLiteral("Konfirmasi"), QStringLiteral("Lanjutkan?"), icon, buttons);
}

TEST(MessageBoxPrompter, ShowsTheBoxWithButtonsInIndonesianAndMapsEachAnswer) {
  const QStringList yesNo{"&Tidak", "&Ya"};
  struct Case {
    PromptIcon icon;
    PromptButtons buttons;
    const char* press;
    QMessageBox::Icon shownIcon;
    QStringList shownButtons;
    PromptAnswer answer;
  };
  const Case cases[] = {
      {PromptIcon::Error, PromptButtons::Cancel, "Batal", QMessageBox::Critical, {"Batal"}, PromptAnswer::Cancel},
      {PromptIcon::Error, PromptButtons::Cancel, "Escape", QMessageBox::Critical, {"Batal"}, PromptAnswer::Cancel},
      {PromptIcon::Information, PromptButtons::Cancel, "Batal", QMessageBox::Information, {"Batal"},
       PromptAnswer::Cancel},
      {PromptIcon::Information, PromptButtons::Ok, "OK", QMessageBox::Information, {"OK"}, PromptAnswer::Ok},
      {PromptIcon::Warning, PromptButtons::Ok, "Escape", QMessageBox::Warning, {"OK"}, PromptAnswer::Ok},
      {PromptIcon::Question, PromptButtons::YesNo, "&Ya", QMessageBox::Question, yesNo, PromptAnswer::Yes},
      {PromptIcon::Question, PromptButtons::YesNo, "&Tidak", QMessageBox::Question, yesNo, PromptAnswer::No},
      {PromptIcon::Question, PromptButtons::YesNo, "Escape", QMessageBox::Question, yesNo, PromptAnswer::No},
      {PromptIcon::Question, PromptButtons::YesNo, "Return", QMessageBox::Question, yesNo, PromptAnswer::Yes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.press) + " on " + c.shownButtons.join('/').toStdString());
    SeenBox seen;
    const PromptAnswer answer = askAndPress(c.icon, c.buttons, c.press, seen);
    EXPECT_EQ(seen.problem, "");
    EXPECT_EQ(seen.caption, "Konfirmasi");
    EXPECT_EQ(seen.text, "Lanjutkan?");
    EXPECT_EQ(seen.icon, c.shownIcon);
    EXPECT_EQ(seen.buttons.join('/').toStdString(), c.shownButtons.join('/').toStdString());
    EXPECT_EQ(answer, c.answer);
  }
}

}  // namespace
}  // namespace console
