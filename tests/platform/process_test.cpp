// The process layer's program search (the own folder first, then PATH) and the reasons it gives
// when a program cannot be started.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/process.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// findProgram(name, folder) tries the given folder first and then PATH, and returns the full path
// of an executable match or an empty string; a name that already holds a path is only checked
// where it points.
TEST(ProcessSearch, OwnFolderComesBeforePath) {
  testsupport::TempFolder folder;
  const fs::path& own = folder.path();
  const fs::path tool = own / "sh";  // shadows /bin/sh for a search from this folder
  std::ofstream(tool) << "#!/bin/sh\n";
  // Without the execute bit the search would skip this file, as it does the plain notes file
  // below.
  fs::permissions(tool, fs::perms::owner_all);
  const fs::path plain = own / "notes";
  std::ofstream(plain) << "not a program\n";

  using platform::process::findProgram;
  EXPECT_EQ(findProgram("sh", own.string()), tool.string());
  // An empty folder leaves only PATH to search, so some other sh is found instead of the one in
  // the temp folder.
  EXPECT_NE(findProgram("sh", ""), tool.string());
  EXPECT_FALSE(findProgram("sh", "").empty());
  EXPECT_EQ(findProgram("notes", own.string()), "");  // not executable
  EXPECT_EQ(findProgram("no-such-program-here", own.string()), "");
  EXPECT_EQ(findProgram(tool.string(), ""), tool.string());
  EXPECT_EQ(findProgram((own / "missing").string(), ""), "");
}

// start throws std::system_error whose text is "cannot start <program>: " followed by the reason;
// a file lacking the execute bit gets "not executable: " before the system's text.
TEST(ProcessStart, NamesWhyAProgramCannotBeStarted) {
  testsupport::TempFolder temp;
  const fs::path& own = temp.path();
  fs::create_directories(own / "folder");
  const fs::path plain = own / "plain";
  std::ofstream(plain) << "#!/bin/sh\n";
  // Read and write only, so this script fails on permission rather than on its content.
  fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
  struct Case {
    std::string program;
    std::string message;
  };
  const Case cases[] = {
      {plain.string(), "cannot start " + plain.string() + ": not executable: Permission denied"},
      {(own / "folder").string(), "cannot start " + (own / "folder").string() + ": Is a directory"},
      {(own / "missing").string(), "cannot start " + (own / "missing").string() + ": No such file or directory"},
      {"no-such-program-here", "cannot start no-such-program-here: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    try {
      platform::process::CapturedProcess::start(c.program, {}, own.string());
      ADD_FAILURE() << "started";
    } catch (const std::system_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
