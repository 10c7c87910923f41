// The web server settings dialog: what it shows, what Simpan writes and when it asks.
#include "console/ui/tf_confjtw.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include "tests/console/support/scripted_prompter.h"
#include "tests/console/support/screenshot.h"

namespace console {
namespace {

// The dialog's restart box must carry exactly this text, compared whole, so any change to its
// wording fails the restart test.
const QString kRestartHint = QStringLiteral(
    "Anda harus menghidupkan ulang Ovela Pelaksana Web untuk mengaktifkan konfigurasi yang baru");

// Each ConfDialog gets its own temporary folder, and the conf path inside it starts out missing.
// The lambda handed to the dialog reads p80 only when the dialog calls it, so p80 must be set
// before Simpan is clicked.
struct ConfDialog {
  QTemporaryDir dir;
  QString conf = dir.filePath("ovl4_quill.conf");
  testing::ScriptedPrompter prompter;
  bool p80 = false;
  // A QPointer turns null once the dialog is deleted, which is how the tests see that Simpan freed
  // it.
  QPointer<TF_ConfJTW> dialog;

  void open() {
    // Deleting the earlier dialog first and clearing the prompter's record means asked holds only
    // the boxes from the dialog opened here.
    delete dialog.data();
    prompter.asked.clear();
    dialog = new TF_ConfJTW(conf, [this] { return p80; }, prompter, nullptr);
    dialog->show();
  }
  ~ConfDialog() { delete dialog.data(); }
  QPlainTextEdit* mmConf() { return dialog->findChild<QPlainTextEdit*>("mmConf"); }
  // The text goes through the editor and a real button click, so Simpan runs the same path a
  // user's click does.
  void simpan(const QString& text) {
    mmConf()->setPlainText(text);
    dialog->findChild<QToolButton*>("sbSimpan")->click();
  }
  QByteArray file() {
    QFile f(conf);
    // A file that cannot be opened reads as "<missing>", so an empty file written by Simpan stays
    // distinct from no file at all.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
};

TEST(TF_ConfJTW, SavesTheLinesAndShowsThemBackInItsOwnForm) {
  struct Case {
    const char* typed;
    QByteArray file;
    QString shownNext;
  };
  // Each case traces the save. Only the spaces around the first '=' are dropped, so "a = b = c" is
  // stored as "a=b = c". A repeated key keeps its first place with its last value, so x=1, y=2,
  // x=3 is stored as x=3 then y=2. The editor shows each line back as "key = value". Empty text
  // writes an empty file with no [httpd] header.
  const std::vector<Case> cases = {
      {"a=b", "[httpd]\na=b\n", "a = b"},
      {"a = b = c", "[httpd]\na=b = c\n", "a = b = c"},
      {"x=1\ny=2\nx=3", "[httpd]\nx=3\ny=2\n", "x = 3\ny = 2"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ConfDialog d;
    d.open();
    EXPECT_EQ(d.mmConf()->toPlainText(), "");  // no file yet
    d.simpan(c.typed);
    EXPECT_EQ(d.file(), c.file);
    // Posted deferred deletions are run here so the dialog's own deletion after Simpan takes
    // effect before the null check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.dialog.isNull()) << "Simpan closes and frees the dialog";
    d.open();
    EXPECT_EQ(d.mmConf()->toPlainText(), c.shownNext);
  }
}

// Only the [httpd] body is replaced; the [dhcp] section before it is written back unchanged.
TEST(TF_ConfJTW, KeepsOtherSectionsOfTheFile) {
  ConfDialog d;
  {
    QFile f(d.conf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[dhcp]\nrange=1\n[httpd]\nold=1\n");
  }
  d.open();
  EXPECT_EQ(d.mmConf()->toPlainText(), "old = 1");
  d.simpan("new = 2");
  EXPECT_EQ(d.file(), "[dhcp]\nrange=1\n[httpd]\nnew=2\n");
}

TEST(TF_ConfJTW, TheRestartHintComesOnceOnlyWhileTheWebExecutorIsOn) {
  for (bool p80 : {false, true}) {
    SCOPED_TRACE(p80);
    ConfDialog d;
    d.p80 = p80;
    d.open();
    d.simpan("server.max-connections = 1024");
    if (!p80) {
      EXPECT_TRUE(d.prompter.asked.empty());
      continue;
    }
    // With p80 on, exactly one box is expected: information only, with an Ok button.
    ASSERT_EQ(d.prompter.asked.size(), 1u);
    EXPECT_EQ(d.prompter.asked[0].text, kRestartHint);
    EXPECT_EQ(d.prompter.asked[0].icon, PromptIcon::Information);
    EXPECT_EQ(d.prompter.asked[0].buttons, PromptButtons::Ok);
  }
}

// The whole save is refused even though "ok = 2" alone is valid. The refusal box names server.tag,
// the file keeps its earlier bytes, and the dialog stays open with the typed text untouched.
TEST(TF_ConfJTW, ALineThatWouldAddASecondDirectiveIsRefusedAndNothingIsLost) {
  ConfDialog d;
  d.open();
  d.simpan("ok = 1");
  const QByteArray before = d.file();
  d.open();
  const QString typed = "ok = 2\nserver.tag = \"x\" server.bind = \"0.0.0.0\"";
  d.simpan(typed);
  ASSERT_EQ(d.prompter.asked.size(), 1u);
  EXPECT_EQ(d.prompter.asked[0].caption, "Konfigurasi Keliru");
  EXPECT_TRUE(d.prompter.asked[0].text.contains("server.tag"));
  EXPECT_EQ(d.file(), before);
  ASSERT_FALSE(d.dialog.isNull());
  EXPECT_TRUE(d.dialog->isVisible());
  EXPECT_EQ(d.mmConf()->toPlainText(), typed);
}

TEST(TF_ConfJTW, Screenshot) {
  ConfDialog d;
  d.open();
  d.mmConf()->setPlainText("server.max-connections = 1024\nserver.tag = \"Ovela\"\n"
                           "accesslog.filename = log_root + \"/access.log\"");
  EXPECT_FALSE(d.dialog->findChild<QToolButton*>("sbSimpan")->icon().isNull()) << "Simpan has its picture";
  EXPECT_TRUE(testing::saveScreenshot(*d.dialog, "tf_confjtw.png"));
}

}  // namespace
}  // namespace console
