// The display tests' main: the private display first, then the application on it (on the
// offscreen platform when no display could be started, so that the tests can say why they skip).
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/console/display/display_server.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  console::testing::DisplayServer display;
  qputenv("QT_QPA_PLATFORM", display.running() ? "xcb" : "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
