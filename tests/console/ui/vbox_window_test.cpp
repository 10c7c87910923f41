// The information page's VirtualBox tiles and the start button, against a fake VirtualBox
// configuration and a fake manager script.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

#include "tests/console/support/debug_viewer.h"
#include "tests/console/ui/recording_window.h"
#include "tests/support/desktop.h"

namespace {

using console::testing::RecordingWindow;
using console::testing::ScriptedPrompter;

// A VirtualBox installation in a temporary folder: vbox.cfg and a VBoxManage script that prints
// list.txt for "list vms", info.txt for "showvminfo" and logs "startvm" calls. "%DIR%" in the
// machine information stands for the fake's own folder.
class FakeVBox {
 public:
  // The fake's showvminfo only answers for the machine named "Ovela Server", and each startvm call
  // appends one line to started.txt. With executable false the script keeps the permissions it was
  // written with, so the window cannot run it.
  FakeVBox(const QByteArray& listVms, const QByteArray& showVmInfo, bool executable = true) {
    write("vbox.cfg", "INSTALL_DIR=" + m_dir.path().toUtf8() + "\n");
    write("list.txt", listVms);
    // The copy is needed because replace works in place. Putting the fake's folder into the disk
    // path makes the disk sit on a file system whose free space can be queried.
    write("info.txt", QByteArray(showVmInfo).replace("%DIR%", m_dir.path().toUtf8()));
    const QByteArray folder = m_dir.path().toUtf8();
    write("VBoxManage", "#!/bin/sh\n"
                        "case \"$1\" in\n"
                        "  list) cat '" + folder + "/list.txt' ;;\n"
                        "  showvminfo) [ \"$2\" = 'Ovela Server' ] && cat '" + folder + "/info.txt' ;;\n"
                        "  startvm) echo \"startvm $2\" >> '" + folder + "/started.txt' ;;\n"
                        "esac\n");
    if (executable)
      QFile::setPermissions(m_dir.filePath("VBoxManage"),
                            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QString config() const { return m_dir.filePath("vbox.cfg"); }
  QString folder() const { return m_dir.path(); }
  // Returns an empty array when startvm never ran, because started.txt is then absent.
  QByteArray started() const {
    QFile file(m_dir.filePath("started.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private:
  void write(const char* name, const QByteArray& text) {
    QFile file(m_dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  QTemporaryDir m_dir;
};

// A red text colour marks a tile that reports a problem.
bool isRed(const QLabel* label) { return label->palette().color(QPalette::WindowText) == Qt::red; }

TEST(VirtualBoxTiles, Table) {
  const QByteArray listed = "\"Other\" {1}\n\"Ovela Server\" {2}\n";
  struct Case {
    const char* name;
    QByteArray listVms;
    QByteArray info;  // "%DIR%" becomes the fake's folder
    bool executable;
    bool ready;
    const char* vboxLabel;
    const char* spaceLabel;  // "size" for a size text
    bool spaceRed;
  };
  // The machine name must stand quoted at the very start of a line and match exactly: a suffix or
  // leading blanks count as missing. A listed machine without a SATA line is ready, but the space
  // tile keeps its placeholder. A disk path that cannot be queried gives a red "-1 Byte". Output
  // that cannot be read and a manager that cannot run both read as missing.
  const Case cases[] = {
      {"found", listed, "SATA (0, 0): %DIR%/Ovela Server.vdi (UUID: 77)\n", true, true, "---", "size", false},
      {"missing", "\"Other\" {1}\n", "", true, false, "VirtualBox Ovela Server tidak ditemukan", "---", false},
      {"name with a suffix", "\"Ovela Server 2\" {1}\n", "", true, false,
       "VirtualBox Ovela Server tidak ditemukan", "---", false},
      {"blanks before the line", "   \"Ovela Server\" {1}\n", "", true, false,
       "VirtualBox Ovela Server tidak ditemukan", "---", false},
      {"no SATA line", listed, "IDE (0, 0): %DIR%/x.vdi\n", true, true, "---", "---", false},
      {"disk on a file system that cannot be queried", listed,
       "SATA (0, 0): /nonexistent/ovl/disk.vdi\n", true, true, "---", "-1 Byte", true},
      {"manager prints garbage", "\x01\xff\xfe garbage\n\n", "\xff\x02\n", true, false,
       "VirtualBox Ovela Server tidak ditemukan", "---", false},
      {"manager cannot be started", listed, "", false, false,
       "VirtualBox Ovela Server tidak ditemukan", "---", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeVBox real(c.listVms, c.info, c.executable);
    ScriptedPrompter prompter;
    auto settings = console::testing::isolatedSettings();
    settings.vboxConfig = real.config();
    RecordingWindow window(prompter, settings);
    // The manager's path is built from INSTALL_DIR even when the manager cannot run.
    EXPECT_EQ(window.vboxPath(), real.folder() + "/VBoxManage");
    EXPECT_EQ(window.isVBoxReady(), c.ready);
    auto* vboxLabel = window.findChild<QLabel*>("lblVBox");
    auto* spaceLabel = window.findChild<QLabel*>("lblSpace");
    EXPECT_EQ(vboxLabel->text(), c.vboxLabel);
    EXPECT_EQ(isRed(vboxLabel), !c.ready);
    // The free space depends on the machine, so a size only needs to be text that contains a space
    // and is not the placeholder.
    if (QByteArray(c.spaceLabel) == "size")
      EXPECT_TRUE(spaceLabel->text().contains(' ') && spaceLabel->text() != "---") << spaceLabel->text().toStdString();
    else
      EXPECT_EQ(spaceLabel->text(), c.spaceLabel);
    EXPECT_EQ(isRed(spaceLabel), c.spaceRed);
    EXPECT_TRUE(window.ipcActive());  // start-up went on to its end
    EXPECT_TRUE(prompter.asked.empty());
  }
}

// The manager that cannot be started: its debug lines say why (here: no run bit).
TEST(VirtualBoxTiles, ManagerThatCannotBeStartedLogsTheReason) {
  // This test has no fixture, so it takes its own desktop itself.
  testsupport::useOwnDesktop();
  qputenv("OVL_QUILL_DEBUG", "1");  // the debug box ticked from the start-up on
  FakeVBox notRunnable("\"Ovela Server\" {2}\n", "", false);
  ScriptedPrompter prompter;
  auto settings = console::testing::isolatedSettings();
  settings.vboxConfig = notRunnable.config();
  settings.debugViewerWaitMs = 30000;  // the viewer's thread may be scheduled late
  std::unique_ptr<RecordingWindow> window;
  // The window is built inside the lambda, so the lines written during its start-up are captured.
  const auto lines = console::testing::viewerLines(300, [&] { window = std::make_unique<RecordingWindow>(prompter, settings); });
  // Removing the variable right away keeps the next window's debug box unchecked.
  qunsetenv("OVL_QUILL_DEBUG");
  const std::string expected = "Quill FormCreate VirtualBox Exception: cannot start " +
                               notRunnable.folder().toStdString() + "/VBoxManage: not executable: Permission denied";
  int found = 0;
  std::string all;
  for (const auto& line : lines) {
    const std::string text = line.data.c_str();  // the line ends in its NUL
    // Only exact matches are counted; every line is kept in all so it can be printed on failure.
    found += text == expected;
    all += text + "\n";
  }
  EXPECT_EQ(found, 2) << "one line for each run of the manager; lines:\n" << all;
  EXPECT_FALSE(window->isVBoxReady());
}

TEST(VirtualBoxStart, RunsTheManagerOnlyWhenReady) {
  FakeVBox found("\"Ovela Server\" {2}\n", "");
  ScriptedPrompter prompter;
  auto settings = console::testing::isolatedSettings();
  settings.vboxConfig = found.config();
  // With the fake configured, the window is ready at start-up, and the button runs startvm with
  // the machine name.
  RecordingWindow ready(prompter, settings);
  ready.findChild<QPushButton*>("btnStartVBox")->click();
  EXPECT_EQ(found.started(), "startvm Ovela Server\n");
  EXPECT_TRUE(prompter.asked.empty());

  // The same prompter is reused, but it asked nothing so far, so the one entry expected below
  // belongs to this window. The isolated settings find no installation.
  RecordingWindow notReady(prompter, console::testing::isolatedSettings());
  auto* button = notReady.findChild<QPushButton*>("btnStartVBox");
  button->click();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].caption, "Error");
  EXPECT_EQ(prompter.asked[0].text, "Tidak dapat menemukan instalasi VirtualBox atau Ovela Server");
  EXPECT_EQ(prompter.asked[0].icon, console::PromptIcon::Error);
  EXPECT_EQ(prompter.asked[0].buttons, console::PromptButtons::Cancel);
  EXPECT_TRUE(button->isEnabled());  // never disabled

  // A manager that went away after start-up: its failure in an error box, and the window goes on.
  ScriptedPrompter gonePrompter;
  // This window also starts up ready; its manager is removed before the click, so the start fails
  // and an error box reports it.
  RecordingWindow gone(gonePrompter, settings);
  ASSERT_TRUE(gone.isVBoxReady());
  ASSERT_TRUE(QFile::remove(found.folder() + "/VBoxManage"));
  gone.findChild<QPushButton*>("btnStartVBox")->click();
  ASSERT_EQ(gonePrompter.asked.size(), 1u);
  EXPECT_EQ(gonePrompter.asked[0].caption, "Kesalahan");
  EXPECT_TRUE(gonePrompter.asked[0].text.contains("VBoxManage")) << gonePrompter.asked[0].text.toStdString();
  EXPECT_EQ(gonePrompter.asked[0].icon, console::PromptIcon::Error);
  EXPECT_EQ(gonePrompter.asked[0].buttons, console::PromptButtons::Cancel);
}

}  // namespace
