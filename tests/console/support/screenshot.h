// Saves a window's picture into the tests' screenshot folder (build/test-output/console/).
#pragma once

#include <QDir>
#include <QWidget>

namespace console::testing {

inline bool saveScreenshot(QWidget& window, const QString& fileName) {
  const QString dir = QStringLiteral(OVL_SCREENSHOT_DIR);
  QDir().mkpath(dir);
  return window.grab().save(dir + QLatin1Char('/') + fileName);
}

}  // namespace console::testing
