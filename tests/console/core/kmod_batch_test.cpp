// runBatch: the batch file, its flag file and the wait between them.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "console/core/batch_file.h"
#include "console/core/kmod.h"

namespace {

using console::TKMod;

// A console folder with jtweb/tmp/jtsignal below it; its name holds characters that the
// shell would otherwise read as its own.
class KModRunBatch : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    m_console = m_root.filePath("console $HOME `x` \"q\" dir") + "/";
    ASSERT_TRUE(QDir().mkpath(m_console + "jtweb/tmp/jtsignal"));
    m_kmod.setConsoleFolder(m_console);
  }
  QString signalFile(const char* name) const { return m_console + "jtweb/tmp/jtsignal/" + name; }

  // A program in the console folder that the batch command calls by name.
  void addConsoleProgram(const QString& name, const QByteArray& body) {
    QFile program(m_console + name);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n" + body);
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QTemporaryDir m_root;
  QString m_console;
  TKMod m_kmod;
};

TEST_F(KModRunBatch, QuickCommandRunsWaitsOneCycleAndLeavesNoFiles) {
  addConsoleProgram("ovl-test-marker", "echo ran > \"$1\"\n");
  const QString marker = m_root.filePath("marker.txt");
  bool eventHandled = false;
  QTimer::singleShot(0, [&] { eventHandled = true; });

  QElapsedTimer clock;
  clock.start();
  m_kmod.runBatch("ovl-test-marker \"" + marker + "\"");
  const qint64 elapsed = clock.elapsed();

  EXPECT_TRUE(QFileInfo::exists(marker));  // found in the console folder, and finished
  EXPECT_GE(elapsed, 500);                 // the first check comes after the first cycle
  // The flag ended the wait: running out would take 61 cycles (30.5 s).
  EXPECT_LT(elapsed, 15000);
  EXPECT_TRUE(eventHandled);               // the window's events ran during the wait
  EXPECT_FALSE(QFileInfo::exists(signalFile("runsrv.bat")));
  EXPECT_FALSE(QFileInfo::exists(signalFile("runsrv.flag")));
}

TEST_F(KModRunBatch, StaleFlagDoesNotEndTheWaitEarly) {
  QFile stale(signalFile("runsrv.flag"));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  const QString marker = m_root.filePath("late.txt");
  m_kmod.setBatchTiming(20, 61);
  m_kmod.runBatch("sleep 0.3; echo done > \"" + marker + "\"");
  EXPECT_TRUE(QFileInfo::exists(marker));
  EXPECT_FALSE(QFileInfo::exists(signalFile("runsrv.flag")));
}

TEST_F(KModRunBatch, CommandThatDoesNotEndRunsOutTheWaitAndLeavesNoFileLater) {
  const QString marker = m_root.filePath("finished.txt");
  m_kmod.setBatchTiming(5, 61);
  m_kmod.runBatch("sh -c 'sleep 1; echo done > \"" + marker + "\"'");
  EXPECT_FALSE(QFileInfo::exists(signalFile("runsrv.bat")));
  EXPECT_FALSE(QFileInfo::exists(signalFile("runsrv.flag")));
  // The command (one program) goes on to its end, but no flag appears after the call.
  QThread::msleep(2000);
  EXPECT_TRUE(QFileInfo::exists(marker));
  EXPECT_FALSE(QFileInfo::exists(signalFile("runsrv.flag")));
}

TEST_F(KModRunBatch, MissingSignalFolderRaisesAndStartsNothing) {
  ASSERT_TRUE(QDir(m_console + "jtweb/tmp/jtsignal").removeRecursively());
  const QString marker = m_root.filePath("started.txt");
  EXPECT_THROW(m_kmod.runBatch("echo x > \"" + marker + "\""), std::exception);
  QThread::msleep(300);
  EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST(BatchFile, ThreeLinesWithTheCommandAsGiven) {
  EXPECT_EQ(console::batchScript("taskkill /fi \"imagename eq lighttpd-jtweb.exe\" /f",
                                 "/opt/ovela/jtweb/tmp/jtsignal/runsrv.flag"),
            QByteArray("#!/bin/sh\n"
                       "taskkill /fi \"imagename eq lighttpd-jtweb.exe\" /f\n"
                       "echo 1 > \"/opt/ovela/jtweb/tmp/jtsignal/runsrv.flag\"\n"));
  EXPECT_EQ(console::batchScript("x", "/a $b `c` \"d\" \\e/runsrv.flag"),
            QByteArray("#!/bin/sh\nx\necho 1 > \"/a \\$b \\`c\\` \\\"d\\\" \\\\e/runsrv.flag\"\n"));
}

TEST(BatchFile, WaitCountsCyclesUntilTheFlagOrTheLimit) {
  QTemporaryDir folder;
  const QString flag = folder.filePath("runsrv.flag");
  EXPECT_EQ(console::waitForFlag(flag, 2, 61), 61);
  QFile file(flag);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_EQ(console::waitForFlag(flag, 2, 61), 1);
}

}  // namespace
