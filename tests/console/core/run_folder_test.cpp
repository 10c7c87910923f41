// The console's private run folder: where it is made, what it lets in, and what a second account
// (nobody, uid 65534) can do to the agent and the DHCP server that the console writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "console/core/address_agent.h"
#include "console/core/dhcp_control.h"
#include "console/core/kmod.h"
#include "console/core/run_folder.h"
#include "tests/console/support/fake_server_process.h"
#include "tests/console/support/scripted_prompter.h"
#include "tests/support/files.h"
#include "tests/support/other_user.h"

namespace console {
namespace {

struct stat statOf(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.toStdString().c_str(), &info), 0) << path.toStdString();
  return info;
}

// Runs `attack` in a child that has become nobody; its exit code (0: every step of the attack
// was refused as it should be, else the number of the step that got through).
int asNobody(const std::function<int()>& attack) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (!testsupport::becomeOtherUser()) ::_exit(100);
    ::_exit(attack());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// Each test chooses XDG_RUNTIME_DIR itself and gets back the one it found.
class RunFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_runtime = qgetenv("XDG_RUNTIME_DIR");
    m_hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(temp.isValid());
  }
  void TearDown() override {
    if (m_hadRuntime) qputenv("XDG_RUNTIME_DIR", m_runtime);
    qunsetenv("TEMP");
  }
  QTemporaryDir temp;

 private:
  QByteArray m_runtime;
  bool m_hadRuntime = false;
};

TEST_F(RunFolderTest, PrivateFolderWithFreshFilesRemovedWithEverythingInIt) {
  QString path;
  {
    RunFolder folder(temp.path());
    path = folder.path();
    EXPECT_TRUE(path.startsWith(temp.path() + "/ovl4_quill-")) << path.toStdString();
    EXPECT_TRUE(path.endsWith('/'));
    const struct stat info = statOf(path);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());

    EXPECT_EQ(folder.writeFile("ovl_dhcp.ini", "[LISTEN_ON]\r\n"), path + "ovl_dhcp.ini");
    EXPECT_EQ(statOf(path + "ovl_dhcp.ini").st_mode & 07777, 0600u);
    const QString program = folder.writeProgram("ovl_agent.exe", "#!/bin/sh\necho old\n");
    EXPECT_EQ(statOf(program).st_mode & 07777, 0700u);
    // Written again: a new file with the new content; one still open keeps the old content.
    QFile old(program);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    folder.writeProgram("ovl_agent.exe", "#!/bin/sh\necho new\n");
    QFile again(program);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), "#!/bin/sh\necho new\n");
    EXPECT_EQ(old.readAll(), "#!/bin/sh\necho old\n");

    for (const char* bad : {"", ".", "..", "../ovl_agent.exe"})
      EXPECT_THROW(folder.writeFile(bad, "x"), std::runtime_error) << bad;
    // A link left inside goes with the folder; what it points at stays.
    QFile victim(temp.filePath("victim"));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.close();
    ASSERT_TRUE(QFile::link(temp.filePath("victim"), path + "ovl_dhcp."));
  }
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_TRUE(QFileInfo::exists(temp.filePath("victim")));
}

TEST_F(RunFolderTest, RuntimeFolderOnlyWhenItIsThisUsersAlone) {
  QTemporaryDir other;
  const QString runtime = other.filePath("runtime");
  ASSERT_TRUE(QDir().mkdir(runtime));
  ASSERT_TRUE(QFile::link(runtime, other.filePath("link")));
  struct Case {
    const char* what;
    QString value;
    mode_t mode;
    bool used;
  } cases[] = {
      {"private", runtime, 0700, true},
      {"group may write", runtime, 0770, false},
      {"others may write", runtime, 0703, false},
      {"a link to a private folder", other.filePath("link"), 0700, false},
      {"missing", other.filePath("missing"), 0700, false},
      {"relative", "runtime", 0700, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::chmod(runtime.toStdString().c_str(), c.mode);
    qputenv("XDG_RUNTIME_DIR", c.value.toUtf8());
    EXPECT_EQ(runFolderBase(temp.path()), c.used ? c.value : temp.path());
    RunFolder folder(temp.path());
    EXPECT_TRUE(folder.path().startsWith((c.used ? c.value : temp.path()) + "/ovl4_quill-"));
  }
  EXPECT_THROW(RunFolder(other.filePath("missing")), std::runtime_error);
}

// The console's TEMP is a shared folder (as /tmp is) in which nobody already keeps a file, a
// folder or a link at every name the console writes there. The agent still runs and lists the
// addresses, the DHCP server is written and started, and nothing of nobody's is written into or
// followed; nobody cannot reach into the run folder either.
TEST_F(RunFolderTest, SecondAccountCannotTouchWhatTheConsoleWrites) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second account (nobody)";
  ASSERT_EQ(::chmod(temp.path().toStdString().c_str(), 01777), 0);  // shared and sticky, as /tmp
  qputenv("TEMP", temp.path().toUtf8());
  const QString victim = temp.filePath("root-owned");
  {
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("root's\n");
  }
  const std::string base = temp.path().toStdString() + "/";
  ASSERT_EQ(asNobody([&] {
              // nobody's own copy of the agent, a folder, links to root's file.
              int fd = ::open((base + "ovl_agent.exe").c_str(), O_WRONLY | O_CREAT, 0777);
              if (fd < 0 || ::write(fd, "#!/bin/sh\necho 6.6.6.6\n", 23) != 23) return 1;
              ::fchmod(fd, 0777);
              ::close(fd);
              if (::mkdir((base + "ovl_dhcp.exe").c_str(), 0777) != 0) return 2;
              if (::symlink((base + "root-owned").c_str(), (base + "ovl_dhcp.ini").c_str()) != 0) return 3;
              if (::symlink((base + "root-owned").c_str(), (base + "ovl_dhcp.").c_str()) != 0) return 4;
              return 0;
            }),
            0);

  TKMod kmod;
  QFile agentFile(QStringLiteral(OVL_STAGE_DIR "/ovl_agent.exe"));
  ASSERT_TRUE(agentFile.open(QIODevice::ReadOnly));
  const QString list = runAddressAgent(kmod, agentFile.readAll());
  QProcess agent;
  agent.start(QStringLiteral(OVL_STAGE_DIR "/ovl_agent.exe"), {"ip"});
  ASSERT_TRUE(agent.waitForFinished(5000));
  EXPECT_EQ(list, QString::fromUtf8(agent.readAllStandardOutput()).trimmed());

  testing::ScriptedPrompter prompter;
  testing::FakeChild dhcp, tftp;
  DhcpControl control(kmod, prompter, dhcp, tftp);
  control.setDhcpProgram([] { return QByteArray("#!/bin/sh\n"); });
  control.killTask = [](const QString&) {};
  control.sleepMs = [](int) {};
  control.setDialogValues({"192.168.16.1", "192.168.16.0", "192.168.16.254", "255.255.255.0"});
  control.setServerButtonsEnabled(true);
  control.btnDHCPClick();
  const QString folder = kmod.runFolder().path();
  EXPECT_EQ(dhcp.program, folder + "ovl_dhcp.exe");
  EXPECT_TRUE(QFileInfo(folder + "ovl_dhcp.ini").isFile());

  // What nobody keeps in TEMP is as nobody left it.
  const struct stat kept = statOf(temp.filePath("ovl_agent.exe"));
  EXPECT_EQ(kept.st_uid, testsupport::kOtherUid);
  QFile keptAgent(temp.filePath("ovl_agent.exe"));
  ASSERT_TRUE(keptAgent.open(QIODevice::ReadOnly));
  EXPECT_EQ(keptAgent.readAll(), "#!/bin/sh\necho 6.6.6.6\n");
  EXPECT_TRUE(QFileInfo(temp.filePath("ovl_dhcp.exe")).isDir());
  QFile victimFile(victim);
  ASSERT_TRUE(victimFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(victimFile.readAll(), "root's\n");

  // nobody can neither list, replace nor add anything in the run folder.
  const std::string run = folder.toStdString();
  EXPECT_EQ(asNobody([&] {
              if (::opendir(run.c_str()) != nullptr || errno != EACCES) return 1;
              if (::unlink((run + "ovl_dhcp.exe").c_str()) == 0 || errno != EACCES) return 2;
              if (::open((run + "ovl_dhcp.ini").c_str(), O_WRONLY) >= 0 || errno != EACCES) return 3;
              if (::symlink("/etc/shadow", (run + "ovl_dhcp.").c_str()) == 0 || errno != EACCES) return 4;
              return 0;
            }),
            0);
  control.btnDHCPClick();  // stops and removes the server's files
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::System).isEmpty());
}

}  // namespace
}  // namespace console
