// Pictures of the main window's three pages and of the DHCP settings dialog, for people to look
// at (build/test-output/console/).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include "tests/console/ui/recording_window.h"

namespace {

// The window is built with isolated settings, and each page is chosen through the cbMenu list. The
// event loop is turned once so that the new page is laid out before grab() paints it.
TEST(Screenshots, ThreePagesAndTheDhcpDialog) {
  ASSERT_TRUE(QDir().mkpath(OVL_SCREENSHOT_DIR));
  console::testing::ScriptedPrompter prompter;
  console::testing::RecordingWindow window(prompter, console::testing::isolatedSettings());
  window.show();
  auto* menu = window.findChild<QComboBox*>("cbMenu");
  const char* files[] = {"main-informasi.png", "main-manajemen.png", "main-tentang.png"};
  for (int page = 0; page < 3; ++page) {
    menu->setCurrentIndex(page);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QStringLiteral(OVL_SCREENSHOT_DIR "/") + files[page]));
  }
  // Two local addresses are given and the first is chosen. cbServerChange is then run on that
  // choice before the dialog is shown, brought up to date and grabbed.
  window.F_DHCP->setIPList("192.168.16.1\r\n10.0.0.2");
  window.F_DHCP->cbServer()->setCurrentIndex(0);
  window.F_DHCP->cbServerChange();
  window.F_DHCP->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.F_DHCP->grab().save(QStringLiteral(OVL_SCREENSHOT_DIR "/dhcp-dialog.png")));
}

}  // namespace
