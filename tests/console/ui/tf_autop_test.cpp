// The auto-relay dialog: preselection of the current address, Simpan's checks and what it stores.
#include "console/ui/tf_autop.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "tests/console/support/scripted_prompter.h"
#include "tests/console/support/screenshot.h"

namespace console {
namespace {

// The list ends with a line break, yet the tests expect exactly two entries in cbServerIP, so the
// empty piece after the last break gives no item.
const QString kLocalList = QStringLiteral("192.168.1.10\r\n10.0.0.2\r\n");
const QString kNoAddress = QStringLiteral("Anda belum memilih alamat IP server Ovela Pengelola");
const QString kBadAddress =
    QStringLiteral("Alamat IP server Ovela Pengelola yang Anda masukkan tidak valid");

// The host's getter returns serverIP, and its setter stores the new address and counts its calls
// in autoPEnabled, so a test sees what Simpan stored and how often. The QPointer reads null once
// the dialog has freed itself, and deleting a null pointer does nothing.
struct AutoPDialog {
  testing::ScriptedPrompter prompter;
  QString serverIP;
  int autoPEnabled = 0;
  QPointer<TF_AutoP> dialog;

  explicit AutoPDialog(const QString& startIP) : serverIP(startIP) {
    AutoPHost host{[this] { return serverIP; },
                   [this](const QString& ip) {
                     serverIP = ip;
                     ++autoPEnabled;
                   },
                   QString(), [] { return false; }};
    dialog = new TF_AutoP(host, prompter, nullptr);
    dialog->setIPList(kLocalList);
  }
  ~AutoPDialog() { delete dialog.data(); }

  QComboBox* cbServer() { return dialog->findChild<QComboBox*>("cbServer"); }
  QComboBox* cbServerIP() { return dialog->findChild<QComboBox*>("cbServerIP"); }
  QLineEdit* edServerIP() { return dialog->findChild<QLineEdit*>("edServerIP"); }
  void simpan() { dialog->findChild<QToolButton*>("sbSimpan")->click(); }
};

// A current address that is among the local ones is chosen in the list (mode 0). Any other address
// switches the dialog to typed mode 1, with the address in the edit. An empty address stays in
// mode 0 with nothing chosen. In every case, only the control of the current mode is visible.
TEST(TF_AutoP, PreselectsTheCurrentAddress) {
  struct Case {
    const char* serverIP;
    int mode;
    const char* chosen;  // cbServerIP's current text
    const char* typed;   // edServerIP's text
  };
  for (const Case& c : {Case{"10.0.0.2", 0, "10.0.0.2", "192.168.16.0"},
                        Case{"172.16.0.9", 1, "", "172.16.0.9"}, Case{"", 0, "", "192.168.16.0"}}) {
    SCOPED_TRACE(c.serverIP);
    AutoPDialog d(c.serverIP);
    EXPECT_EQ(d.cbServerIP()->count(), 2);
    EXPECT_EQ(d.cbServer()->currentIndex(), c.mode);
    EXPECT_EQ(d.cbServerIP()->currentText(), c.chosen);
    EXPECT_EQ(d.edServerIP()->text(), c.typed);
    EXPECT_EQ(d.cbServerIP()->isVisibleTo(d.dialog), c.mode == 0);
    EXPECT_EQ(d.edServerIP()->isVisibleTo(d.dialog), c.mode == 1);
  }
}

// Each row sets a mode, a list item or a typed text, then clicks Simpan. Blanks around a typed
// address are trimmed. "a.b.c.d", "1..2.3" and "10.0.0.5." are accepted, while "10.0.0",
// "10.0.0.5..", an empty text and a text with a blank inside are refused. Mode 0 with no item
// chosen is refused with kNoAddress.
TEST(TF_AutoP, SimpanStoresACheckedAddressOrShowsWhyNot) {
  struct Case {
    int mode;
    int chosenItem;  // mode 0: -1 none
    QString typed;
    QString stored;  // empty: refused with `error`
    QString error;
  };
  const std::vector<Case> cases = {
      {1, -1, "  10.0.0.5 \t", "10.0.0.5", {}},
      {1, -1, "10.0.0", {}, kBadAddress},
      {1, -1, "a.b.c.d", "a.b.c.d", {}},
      {1, -1, "1..2.3", "1..2.3", {}},
      {1, -1, "10.0.0.5.", "10.0.0.5.", {}},
      {1, -1, "10.0.0.5..", {}, kBadAddress},
      {1, -1, "10.0. 0.5", {}, kBadAddress},  // a blank inside would break the URLs it goes into
      {1, -1, "", {}, kBadAddress},
      {0, -1, {}, {}, kNoAddress},
      {0, 1, {}, "10.0.0.2", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("mode %1 item %2 '%3'").arg(c.mode).arg(c.chosenItem).arg(c.typed).toStdString());
    AutoPDialog d("");
    d.cbServer()->setCurrentIndex(c.mode);
    d.cbServerIP()->setCurrentIndex(c.chosenItem);
    d.edServerIP()->setText(c.typed);
    d.simpan();
    // A refusal shows exactly one error box with Cancel, leaves serverIP empty, never calls the
    // setter and leaves the dialog's result at 0. A store calls the setter once and accepts the
    // dialog.
    if (c.stored.isEmpty()) {
      ASSERT_EQ(d.prompter.asked.size(), 1u);
      EXPECT_EQ(d.prompter.asked[0].caption, "Konfigurasi Keliru");
      EXPECT_EQ(d.prompter.asked[0].text, c.error);
      EXPECT_EQ(d.prompter.asked[0].icon, PromptIcon::Error);
      EXPECT_EQ(d.prompter.asked[0].buttons, PromptButtons::Cancel);
      EXPECT_EQ(d.serverIP, "");
      EXPECT_EQ(d.autoPEnabled, 0);
      EXPECT_EQ(d.dialog->result(), 0);
    } else {
      EXPECT_TRUE(d.prompter.asked.empty());
      EXPECT_EQ(d.serverIP, c.stored);
      EXPECT_EQ(d.autoPEnabled, 1);
      EXPECT_EQ(d.dialog->result(), QDialog::Accepted);
    }
  }
}

// Closing frees the dialog later, so the posted DeferredDelete events are delivered by hand before
// the QPointer is checked. Closing this way never calls the setter.
TEST(TF_AutoP, IsFreedWhenClosed) {
  AutoPDialog d("10.0.0.2");
  d.dialog->show();
  d.dialog->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(d.dialog.isNull());
  EXPECT_EQ(d.serverIP, "10.0.0.2");  // the close icon changes nothing
}

// The test never turns the event loop itself, so the zero-delay shot can only fire inside the loop
// the opened modal dialog runs. The shot records that dialog's name and parent, then closes it.
// After the deferred deletes, no QDialog child may remain.
TEST(TF_AutoP, ConfOpensTheWebServerSettingsDialogModallyOverIt) {
  AutoPDialog d("10.0.0.2");
  d.dialog->show();
  QString opened;
  QObject* ownerOfOpened = nullptr;
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    opened = modal->objectName();
    ownerOfOpened = modal->parent();
    modal->close();
  });
  d.dialog->findChild<QToolButton*>("sbConf")->click();
  EXPECT_EQ(opened, "F_ConfJTW");
  EXPECT_EQ(ownerOfOpened, d.dialog.data());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(d.dialog->findChildren<QDialog*>().isEmpty()) << "freed when closed";
}

TEST(TF_AutoP, Screenshot) {
  AutoPDialog d("172.16.0.9");
  d.dialog->show();
  EXPECT_TRUE(testing::saveScreenshot(*d.dialog, "tf_autop.png"));
}

}  // namespace
}  // namespace console
