// The main window while the session tick's upload waits on a site exam server that accepts and
// never answers: window messages are handled at once, and the window closes within seconds; a
// close during a long tick ends it first, so nothing of the tick outlives the window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <boost/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "common/envelope.h"
#include "common/keys.h"
#include "common/pause.h"
#include "console/core/jtw_mod.h"
#include "console/core/kmod.h"
#include "tests/common/test_http_server.h"
#include "tests/console/support/event_pump.h"
#include "tests/console/support/idle_sessions.h"
#include "tests/console/support/thread_count.h"
#include "tests/console/ui/recording_window.h"
#include "tests/support/desktop.h"

namespace {

using console::testing::pumpEventsUntil;
using console::testing::RecordingWindow;
using console::testing::ScriptedPrompter;

constexpr char kSessionId[] = "0a1b2c3d-0000-4000-8000-0000000000aa";

class WindowTick : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::useOwnDesktop();
    ASSERT_TRUE(m_folder.isValid());
    ASSERT_TRUE(QDir(m_folder.path()).mkpath("jtweb/tmp/jtsess"));
  }

  // The sealed text of a running exam's session.
  std::string sealedRunningExam() {
    const boost::json::object session = {
        {"stt", 120},       {"tiket", "T-1"},  {"id_login", "P0001"}, {"id_pusat", 7},
        {"id_peserta", 42}, {"ip_addr", "10.0.0.5"}, {"nama", "Ani"},
        {"soal", R"({"prefix":{"stt":0,"fin":0,"hop":1,"waktu":60},"infix":{}})"}};
    const std::string webRoot = m_folder.filePath("jtweb").toStdString();
    std::string sealed;
    EXPECT_TRUE(common::getStrTranscode(boost::json::serialize(session),
                                        common::loadEnvelopeKeys(webRoot).sessionFileKey, true, sealed));
    return sealed;
  }

  // An idle session file (written 950 s ago) of a running exam.
  QString writeIdleRunningExam() {
    const std::string sealed = sealedRunningExam();
    const QString path = m_folder.filePath(QString("jtweb/tmp/jtsess/") + kSessionId);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sealed.data(), static_cast<qint64>(sealed.size()));
    EXPECT_TRUE(file.flush());  // written before the time is set, or the close would renew it
    EXPECT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-950), QFileDevice::FileModificationTime));
    return path;
  }

  QTemporaryDir m_folder;
  ScriptedPrompter m_prompter;
};

TEST_F(WindowTick, AWaitingUploadHoldsNeitherWindowMessagesNorTheClose) {
  common::testing::TestHttpServer silent({""});
  const QString session = writeIdleRunningExam();
  auto window = std::make_unique<RecordingWindow>(m_prompter, console::testing::isolatedSettings());
  window->KMod->setConsoleFolder(m_folder.path());
  window->KMod->state().serverIP = "127.0.0.1";
  window->KMod->state().serverPort = QString::number(silent.port());
  window->findChild<QCheckBox*>("cbxP80")->setChecked(true);  // the web executor counts as on

  window->KMod->jtwMod->tmrJTWTimer();
  QElapsedTimer clock;
  clock.start();
  pumpEventsUntil([&] { return !silent.requests().empty(); }, 5000);
  ASSERT_EQ(silent.requests().size(), 1u) << "the upload did not reach the server";
  ASSERT_TRUE(window->KMod->jtwMod->tickRunning());

  // The boot file server's status message: its send returns once the window's handler has run.
  std::atomic<bool> sent{false};
  clock.restart();
  std::thread sender([&] { sent = platform::winmsg::sendCopyData(window->mainWindowHandle(), 0, 200, "110.0.0.9"); });
  pumpEventsUntil([&] { return sent.load(); }, 3000);
  const qint64 handledAfter = clock.elapsed();
  sender.join();
  EXPECT_TRUE(sent);
  EXPECT_LT(handledAfter, 1000);
  EXPECT_TRUE(window->calls.contains("utamaWndProc 200 110.0.0.9")) << window->calls.join("; ").toStdString();
  EXPECT_TRUE(window->KMod->jtwMod->tickRunning()) << "the upload should still be waiting";

  clock.restart();
  window.reset();
  EXPECT_LT(clock.elapsed(), 3000);
  EXPECT_TRUE(QFileInfo::exists(session)) << "an upload without an answer must not cost the answers";
}

// Thousands of idle running exams and a server that refuses every try, with 2 s between tries:
// the tick would go on for longer than the close may wait. The window's close ends the tick and
// waits for it before the console's profile and modules go, and every session file stays.
TEST_F(WindowTick, ClosingDuringALongTickEndsTheTickFirstAndKeepsEverySession) {
  const std::vector<std::string> sessions = console::testing::writeIdleSessions(
      m_folder.filePath("jtweb/tmp/jtsess").toStdString(), sealedRunningExam(), 3000, 950);
  ASSERT_EQ(sessions.size(), 3000u);
  auto window = std::make_unique<RecordingWindow>(m_prompter, console::testing::isolatedSettings());
  window->KMod->setConsoleFolder(m_folder.path());
  window->KMod->state().serverIP = "127.0.0.1";
  window->KMod->state().serverPort = QString::number(common::testing::TestHttpServer::closedPort());
  std::atomic<int> pausesBegun{0};
  window->KMod->jtwMod->setPause([&pausesBegun](std::chrono::milliseconds) {
    ++pausesBegun;
    common::sleepPause(std::chrono::milliseconds(2000));
  });
  window->findChild<QCheckBox*>("cbxP80")->setChecked(true);  // the web executor counts as on
  const int threadsBefore = console::testing::threadsOfThisProcess();

  window->KMod->jtwMod->tmrJTWTimer();
  pumpEventsUntil([&] { return pausesBegun.load() > 0; }, 10000);
  ASSERT_GT(pausesBegun.load(), 0) << "the tick did not reach its first upload";

  QElapsedTimer clock;
  clock.start();
  window.reset();
  const qint64 closeMs = clock.elapsed();
  std::printf("[ figures  ] window closed during a long tick in %lld ms\n", static_cast<long long>(closeMs));
  EXPECT_LT(closeMs, 5000);
  EXPECT_LE(console::testing::threadsOfThisProcess(), threadsBefore) << "a thread of the tick outlived the window";
  EXPECT_EQ(console::testing::countExisting(sessions), 3000);
}

}  // namespace
