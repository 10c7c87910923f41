// Whole-file reading: content byte for byte, silence for a missing file, a line for an unreadable one.
#include "common/file.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>

namespace common {
namespace {

using FileContentTest = testsupport::LogCapture;

TEST_F(FileContentTest, ReadsEveryByte) {
  testsupport::TempFolder dir;
  // The content holds CRLF, a NUL and 0xFF before 200000 more bytes, so reading must neither stop
  // at the NUL nor translate line ends.
  std::string content("line\r\n\0\xFF", 8);
  content += std::string(200000, 'z');
  EXPECT_EQ(getFileContent(dir.write("a.bin", content)), content);
  EXPECT_EQ(getFileContent(dir.write("empty", "")), "");
  EXPECT_TRUE(lines().empty());
}

TEST_F(FileContentTest, NothingThereGivesEmptyTextWithoutALine) {
  testsupport::TempFolder dir;
  const std::string file = dir.write("file", "x");
  // A missing name, a path below a regular file, a directory and an empty path all give empty text
  // and, as checked after the loop, no log line.
  for (const std::string& path : {(dir.path() / "missing").string(), file + "/below", dir.path().string(), std::string()}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(getFileContent(path), "");
  }
  EXPECT_TRUE(lines().empty());
}

TEST_F(FileContentTest, UnopenableFileGivesEmptyTextAndOneLine) {
  // A socket file exists but cannot be opened for reading, even by root.
  testsupport::TempFolder dir;
  const std::string path = (dir.path() / "sock").string();
  // Binding a Unix socket to the path creates the socket file; the path plus its terminating NUL
  // must fit in sun_path.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  for (const bool console : {false, true}) {
    SCOPED_TRACE(console);
    useProfile(console);
    EXPECT_EQ(getFileContent(path), "");
    ASSERT_EQ(lines().size(), 1u);
    // The CGI line names the path in parentheses after the lead; the console line leaves it out.
    const std::string lead = console ? "Quill getFileContent Exception: " : "getFileContent Exception: (" + path + ") ";
    EXPECT_EQ(lines()[0].rfind(lead, 0), 0u) << lines()[0];
    // This holds only when the path is missing from the console line and present in the CGI line.
    EXPECT_EQ(console, lines()[0].find(path) == std::string::npos);
  }
  ::close(fd);
}

}  // namespace
}  // namespace common
