// The process layer's program search: the own folder first, then PATH.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

TEST(ProcessSearch, OwnFolderComesBeforePath) {
  fs::path own = fs::temp_directory_path() / ("ovl_process_test_" + std::to_string(::getpid()));
  fs::create_directories(own);
  const fs::path tool = own / "sh";  // shadows /bin/sh for a search from this folder
  std::ofstream(tool) << "#!/bin/sh\n";
  fs::permissions(tool, fs::perms::owner_all);
  const fs::path plain = own / "notes";
  std::ofstream(plain) << "not a program\n";

  using platform::process::findProgram;
  EXPECT_EQ(findProgram("sh", own.string()), tool.string());
  EXPECT_NE(findProgram("sh", ""), tool.string());
  EXPECT_FALSE(findProgram("sh", "").empty());
  EXPECT_EQ(findProgram("notes", own.string()), "");  // not executable
  EXPECT_EQ(findProgram("no-such-program-here", own.string()), "");
  EXPECT_EQ(findProgram(tool.string(), ""), tool.string());
  EXPECT_EQ(findProgram((own / "missing").string(), ""), "");
  fs::remove_all(own);
}

}  // namespace
