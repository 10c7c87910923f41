// VirtualBox's configuration, the `list vms` line that names the machine, and the disk line.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "console/core/kmod.h"
#include "console/core/vbox_probe.h"

namespace {

TEST(VBoxManagerPath, FromInstallDirWithOrWithoutSlash) {
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath("vbox"));
  QFile manager(dir.filePath("vbox/VBoxManage"));
  ASSERT_TRUE(manager.open(QIODevice::WriteOnly));
  manager.close();
  const QString expected = dir.filePath("vbox/VBoxManage");
  // Each call truncates and rewrites vbox.cfg, then asks vboxManagerPath to read it.
  auto config = [&](const QByteArray& text) {
    QFile file(dir.filePath("vbox.cfg"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    return console::vboxManagerPath(dir.filePath("vbox.cfg"));
  };
  const QByteArray folder = dir.filePath("vbox").toUtf8();
  // The INSTALL_DIR line is found after a comment line. A trailing slash and single quotes both
  // still resolve to folder/VBoxManage.
  EXPECT_EQ(config("# VirtualBox installation\nINSTALL_DIR=" + folder + "\n"), expected);
  EXPECT_EQ(config("INSTALL_DIR=" + folder + "/\n"), expected);
  EXPECT_EQ(config("INSTALL_DIR='" + folder + "'\n"), expected);
  // An empty value, a folder with no VBoxManage in it, or a missing configuration file give an
  // empty path.
  EXPECT_EQ(config("INSTALL_DIR=\n"), "");
  EXPECT_EQ(config("INSTALL_DIR=" + dir.filePath("elsewhere").toUtf8() + "\n"), "");
  EXPECT_EQ(console::vboxManagerPath(dir.filePath("missing.cfg")), "");
}

TEST(VBoxListVms, OnlyTheMachinesOwnLine) {
  struct Case {
    const char* output;
    bool found;
  };
  // A match needs a line that starts exactly with "Ovela Server" in quotes, with the same case.
  // The line may come after another machine's line and may end in CR LF. A longer name, leading
  // blanks, lower case, empty output and garbage output are all rejected.
  const Case cases[] = {
      {"\"Ovela Server\" {0d7f9c1e-1111-2222-3333-444455556666}\n", true},
      {"\"Other\" {1}\r\n\"Ovela Server\" {2}\r\n", true},
      {"\"Ovela Server 2\" {1}\n", false},
      {"  \"Ovela Server\" {1}\n", false},
      {"\"ovela server\" {1}\n", false},
      {"", false},
      {"\x01\x02 garbage \xff\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    // fromLatin1 maps each byte, including \xff, to one character, so the garbage case reaches
    // listsMachine intact.
    EXPECT_EQ(console::listsMachine(QString::fromLatin1(c.output)), c.found);
  }
}

TEST(VBoxDiskPath, SataLineWithoutTheUuidTail) {
  console::TKMod kmod;
  // Only the first SATA line is used. Its text from " (UUID:" onward is dropped, and the blanks
  // inside the path are kept.
  EXPECT_EQ(console::diskPathOf(kmod, "Name: Ovela Server\nSATA (0, 0): /srv/vm/Ovela Server.vdi "
                                      "(UUID: 1234-5678)\nSATA (1, 0): /other.vdi\n"),
            "/srv/vm/Ovela Server.vdi");
  // A listing without a SATA line gives an empty path.
  EXPECT_EQ(console::diskPathOf(kmod, "IDE (0, 0): /x.vdi\n"), "");
}

TEST(FreeSpace, OfTheFileSystemOrMinusOne) {
  QTemporaryDir dir;
  // The space is that of the folder the path is in, so the disk file itself need not exist.
  EXPECT_GT(console::freeSpaceAt(dir.filePath("disk.vdi")), 0);  // the file need not exist
  // A folder that does not exist, or an empty path, gives -1.
  EXPECT_EQ(console::freeSpaceAt("/no/such/folder/disk.vdi"), -1);
  EXPECT_EQ(console::freeSpaceAt(""), -1);
}

}  // namespace
