// checkPort and deleteFileWait.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>

#include "console/core/kmod.h"
#include "tests/support/log_capture.h"

namespace {

using console::TKMod;

// Each test runs with the console's log profile; its log lines are collected.
class KModDeleteFileWait : public testsupport::LogCapture {
 protected:
  void SetUp() override { useProfile(true); }
};

TEST(KModCheckPort, HeldPortIsTakenFreePortIsFreeAndStaysFree) {
  TKMod kmod;
  QTcpServer holder;
  ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
  EXPECT_FALSE(kmod.checkPort(holder.serverPort()));

  const quint16 port = holder.serverPort();
  holder.close();
  EXPECT_TRUE(kmod.checkPort(port));
  QTcpServer again;
  EXPECT_TRUE(again.listen(QHostAddress::LocalHost, port));  // checkPort let it go
}

TEST(KModCheckPort, PortOutsideTheTcpRangeIsNotFree) {
  TKMod kmod;
  EXPECT_FALSE(kmod.checkPort(-1));
  EXPECT_FALSE(kmod.checkPort(65536));
}

TEST_F(KModDeleteFileWait, MissingFileAndDeletableFile) {
  QTemporaryDir folder;
  TKMod kmod;
  EXPECT_TRUE(kmod.deleteFileWait(folder.filePath("missing.exe"), 50));

  const QString path = folder.filePath("ovl_agent.exe");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_TRUE(kmod.deleteFileWait(path, 50));
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(KModDeleteFileWait, FileThatCannotBeDeletedGivesFalseAfterEveryTry) {
  // A kernel file: it exists and no one, root included, can delete it.
  const QString path = "/proc/version";
  ASSERT_TRUE(QFileInfo::exists(path));
  TKMod kmod;
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(kmod.deleteFileWait(path, 4));
  EXPECT_GE(clock.elapsed(), 400);  // four tries, 100 ms apart
  EXPECT_TRUE(lines().empty());
}

}  // namespace
