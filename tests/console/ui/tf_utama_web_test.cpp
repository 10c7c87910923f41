// The main window's web executor wiring: cbxP80 drives the web executor switch with its Tag as the
// port, and a close asked for by a signal answers the close's questions itself.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalBlocker>
#include <QTcpServer>
#include <QTemporaryDir>

#include "console/core/jtw_mod.h"
#include "console/core/kmod.h"
#include "console/ui/tf_utama.h"
#include "tests/console/support/event_pump.h"
#include "tests/console/ui/recording_window.h"
#include "tests/support/desktop.h"
#include "tests/support/files.h"

namespace {

using console::testing::ScriptedPrompter;

// A console folder with the signal folder and a taskkill that only notes its calls.
class WindowWebExecutor : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::useOwnDesktop();
    ASSERT_TRUE(m_folder.isValid());
    ASSERT_TRUE(QDir(m_folder.path()).mkpath("jtweb/tmp/jtsignal"));
    writeFile("taskkill", "#!/bin/sh\necho \"$*\" >> '" + path("taskkill.log") + "'\nexit 0\n");
    QFile::setPermissions(path("taskkill"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // The real window, working in the temporary console folder.
  std::unique_ptr<console::TF_Utama> makeWindow() {
    auto window = std::make_unique<console::TF_Utama>(m_prompter, console::testing::isolatedSettings());
    window->KMod->setConsoleFolder(m_folder.path());
    window->KMod->setBatchTiming(50, 100);
    window->show();
    return window;
  }

  QString path(const QString& relative) const { return m_folder.filePath(relative); }
  void writeFile(const QString& relative, const QByteArray& text) {
    QFile file(path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  void writeFile(const QString& relative, const QString& text) { writeFile(relative, text.toUtf8()); }

  QTemporaryDir m_folder;
  ScriptedPrompter m_prompter;
};

TEST_F(WindowWebExecutor, CheckingTheBoxTestsThePortInItsTagAndUnchecksItWhenTaken) {
  auto window = makeWindow();
  ASSERT_TRUE(window->KMod->jtwMod);
  EXPECT_EQ(window->KMod->jtwMod->parent(), window.get()) << "the module belongs to the main window";
  EXPECT_TRUE(window->KMod->jtwMod->tmrJTW.isActive());

  QTcpServer taken;
  ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
  auto* cbxP80 = window->findChild<QCheckBox*>("cbxP80");
  window->state().webExecutor.port = taken.serverPort();
  cbxP80->setChecked(true);

  ASSERT_EQ(m_prompter.asked.size(), 1u);
  EXPECT_EQ(m_prompter.asked[0].text, QString("Tidak dapat membuka port %1, kemungkinan terdapat program lain yang "
                                               "menggunakan port yang sama")
                                          .arg(taken.serverPort()));
  EXPECT_FALSE(cbxP80->isChecked());
  EXPECT_TRUE(cbxP80->isEnabled());
  EXPECT_FALSE(QFile::exists(path("jtweb/tmp/jtsignal/ident.cache")));
}

TEST_F(WindowWebExecutor, CloseOnASignalAsksNobodyAndSwitchesTheWebExecutorOff) {
  auto window = makeWindow();
  writeFile("jtweb/tmp/jtsignal/ident.cache", QByteArray("sealed"));
  writeFile("jtweb/tmp/jtsignal/srv.conf", QByteArray("server.port = 80\n"));
  auto* cbxP80 = window->findChild<QCheckBox*>("cbxP80");
  {
    QSignalBlocker quiet(cbxP80);  // on, as after a switch-on, without running it
    window->state().webExecutor.checked = true;
    cbxP80->setChecked(true);
  }

  window->closeOnSignal();

  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(m_prompter.asked.empty()) << m_prompter.asked[0].text.toStdString();
  EXPECT_FALSE(cbxP80->isChecked());
  EXPECT_FALSE(QFile::exists(path("jtweb/tmp/jtsignal/ident.cache")));
  EXPECT_FALSE(QFile::exists(path("jtweb/tmp/jtsignal/srv.conf")));
  QFile calls(path("taskkill.log"));
  ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
  EXPECT_EQ(calls.readAll(),
            "/fi imagename eq lighttpd-jtweb.exe\n/fi imagename eq lighttpd-jtweb.exe /f\n");
}

// Closing while the switch waits for a site exam server that never answers: no question (nothing
// runs yet), the fetch ends at once, and nothing is written or started.
TEST_F(WindowWebExecutor, ClosingDuringAHungFetchAsksNothingAndAbandonsTheSwitch) {
  QTcpServer silent;  // takes the connection, never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  auto window = makeWindow();
  window->state().serverIP = "127.0.0.1";
  window->state().serverPort = QString::number(silent.serverPort());
  {
    QTcpServer probe;  // a port that is free now, for the port test
    ASSERT_TRUE(probe.listen(QHostAddress::Any));
    window->state().webExecutor.port = probe.serverPort();
  }
  auto* cbxP80 = window->findChild<QCheckBox*>("cbxP80");

  cbxP80->setChecked(true);
  ASSERT_TRUE(window->KMod->jtwMod->identRunning());
  EXPECT_FALSE(cbxP80->isEnabled()) << "the box shows that the switch is at work";
  EXPECT_TRUE(cbxP80->isChecked());
  console::testing::pumpEventsUntil([&silent] { return silent.hasPendingConnections(); }, 5000);
  ASSERT_TRUE(silent.hasPendingConnections()) << "the fetch did not reach the server";

  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(window->close());
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(m_prompter.asked.empty()) << m_prompter.asked[0].text.toStdString();
  EXPECT_FALSE(window->KMod->jtwMod->identRunning());
  EXPECT_FALSE(cbxP80->isChecked());
  EXPECT_TRUE(cbxP80->isEnabled());
  console::testing::pumpEvents(100);
  EXPECT_FALSE(QFile::exists(path("jtweb/tmp/jtsignal/ident.cache")));
  EXPECT_FALSE(QFile::exists(path("jtweb/tmp/jtsignal/srv.conf")));
  EXPECT_FALSE(QFile::exists(path("taskkill.log"))) << "nothing was running to be stopped";
}

}  // namespace
