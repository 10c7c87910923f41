// srv.conf's writer with hostile values: a console folder or an httpd entry that could end its
// quotes or its line is refused before any text is made.
#include "console/core/server_config.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/line_value.h"

namespace console {
namespace {

using namespace std::string_literals;

// Each folder must throw LineValueError naming srv.conf and its fault. A build that returns text
// counts as a failure.
TEST(ServerConfig, AHostileConsoleFolderIsRefused) {
  struct Case {
    std::string folder;
    common::LineValueFault fault;
  };
  const auto control = common::LineValueFault::ControlCharacter;
  // CR, LF with an injected cgi.assign line, an embedded NUL, a C0 byte, DEL and the UTF-8 line
  // breaks U+0085 and U+2028 are control faults. A quote is its own fault, and 5002 bytes is too
  // long. The NUL case needs the s literal so the string keeps the bytes after \0.
  const Case cases[] = {
      {"/srv/a\rb/", control},
      {"/srv/a\n\"\r\ncgi.assign = (\"\" => \"/bin/sh\")\r\n/", control},
      {"/srv/a\0b/"s, control},
      {"/srv/a\x01/", control},
      {"/srv/a\x7F/", control},
      {"/srv/a\xC2\x85/", control},
      {"/srv/a\xE2\x80\xA8/", control},
      {"/srv/a\" server.bind = \"0.0.0.0/", common::LineValueFault::Quote},
      {"/" + std::string(5000, 'a') + "/", common::LineValueFault::TooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(common::printable(c.folder));
    try {
      buildServerConfig(c.folder, 80, {});
      ADD_FAILURE() << "written";
    } catch (const common::LineValueError& refused) {
      EXPECT_EQ(refused.file(), "srv.conf");
      EXPECT_EQ(refused.fault(), c.fault);
    }
  }
  // Blanks, backslashes and letters beyond ASCII are only text inside the quotes.
  const std::string text = buildServerConfig("C:\\Ujian Sekolah\\\xC3\xA9\\", 80, {});
  // Backslashes become slashes and jtweb/win32 is appended to make server_root. The space and the
  // non-ASCII bytes pass unchanged inside the quotes.
  EXPECT_NE(text.find("var.server_root = \"C:/Ujian Sekolah/\xC3\xA9/jtweb/win32\"\r\n"), std::string::npos);
}

TEST(ServerConfig, AnEntryThatWouldStartAnotherDirectiveIsRefused) {
  const std::pair<std::string, std::string> hostile[] = {
      {"server.tag", "\"x\"\r\nserver.port = 81"},
      {"server.tag", "\"x\nserver.port = 81\""},
      {"server.tag", "\"x\0\""s},
      {"server.tag", "\"x\x7F\""},
      {"server.tag", "\"x\xE2\x80\xA9\""},
      {"server.tag", "\"x\" server.bind = \"0.0.0.0\""},
      {"server.tag\r\nserver.port", "81"},
      {"", "1"},
  };
  for (const auto& entry : hostile) {
    SCOPED_TRACE(common::printable(entry.first + " = " + entry.second));
    // A hostile entry placed after an accepted one still fails the whole build. Entries throw
    // std::invalid_argument, unlike the folder's LineValueError. An empty name and a name holding
    // CR LF are refused too.
    EXPECT_THROW(buildServerConfig("/srv/console/", 80, {{"ok", "1"}, entry}), std::invalid_argument);
  }
  // A tab inside a quoted value is accepted. The entry is appended as "name = value" with CR LF
  // after the unchanged base text.
  EXPECT_EQ(buildServerConfig("/srv/console/", 80, {{"server.tag", "\"a\tb\""}}),
            buildServerConfig("/srv/console/", 80, {}) + "server.tag = \"a\tb\"\r\n");
}

}  // namespace
}  // namespace console
