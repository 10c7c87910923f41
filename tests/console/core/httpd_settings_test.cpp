// The [httpd] section of the console's settings file: loading, saving, the entry check, and the
// lines srv.conf gets from it.
#include "console/core/httpd_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "console/core/server_config.h"

namespace console {
namespace {

// Returns the marker "<missing>" when the file cannot be opened, so an expected "" can only match
// a file that exists and is empty.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE inside a void helper returns from this helper only. The calling test carries on and
// then fails on its own check.
void writeAll(const QString& path, const QByteArray& data) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
}

// Each Folder gets its own fresh temporary directory. conf is only a path in it and no file is
// created. dir is declared before conf so that conf's initializer sees a constructed directory.
struct Folder {
  QTemporaryDir dir;
  QString conf = dir.filePath("ovl4_quill.conf");
};

TEST(HttpdSettings, LoadsTheSectionFromWhateverTheFileHolds) {
  // 100000 'x' bytes inside quotes, 100002 bytes in all, so a single line is far longer than any
  // usual buffer.
  const QByteArray longValue = '"' + QByteArray(100000, 'x') + '"';
  struct Case {
    const char* name;
    QByteArray file;
    HttpdEntries expected;
  };
  // Keys match in any case, and a later value replaces an earlier one. So in the doubled section,
  // A=9 replaces a=1 under the key "a", and b keeps its value. Blanks around keys, values and
  // section names are trimmed, but quotes stay. Lines without '=' or with an empty key are
  // skipped.
  const std::vector<Case> cases = {
      {"plain", "[httpd]\nserver.max-connections=1024\n", {{"server.max-connections", "1024"}}},
      {"blanks around, quotes kept", "[ httpd ]\r\n  server.tag  =  \"Ovela\"  \r\n",
       {{"server.tag", "\"Ovela\""}}},
      {"other sections and comments",
       "[dhcp]\nx=1\n[httpd]\n; note\n# note\nnoequals\n=nokey\na=1\n[other]\nb=2\n", {{"a", "1"}}},
      {"section twice, key repeated in any case",
       "[httpd]\na=1\nb=2\n[x]\nc=3\n[HTTPD]\nA=9\n", {{"a", "9"}, {"b", "2"}}},
      {"lone CR ends a line", "[httpd]\ra=1\rb=2", {{"a", "1"}, {"b", "2"}}},
      {"bytes that are not UTF-8 elsewhere", "[x]\nn=\xff\xfe\n[httpd]\na=1\n", {{"a", "1"}}},
      {"very long line", "[httpd]\nserver.tag=" + longValue + "\n",
       {{"server.tag", QString::fromLatin1(longValue)}}},
      {"not INI at all", "\x01\x02 garbage [ without close\n= =\n", {}},
      {"a value that would add a second directive is left out",
       "[httpd]\nserver.tag=\"x\" server.bind = \"0.0.0.0\"\nok=1\n", {{"ok", "1"}}},
  };
  // A new Folder per case keeps one case's file from being read by the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    writeAll(folder.conf, c.file);
    EXPECT_EQ(loadHttpdSettings(folder.conf), c.expected);
  }
  // A path where no file was ever written loads as no entries, not as a failure.
  Folder none;
  EXPECT_TRUE(loadHttpdSettings(none.conf).isEmpty());
}

TEST(HttpdSettings, SavesTheSectionAndKeepsEveryOtherLineAsItWas) {
  struct Case {
    const char* name;
    std::optional<QByteArray> before;
    HttpdEntries entries;
    QByteArray after;
  };
  // The "no file, nothing" case expects "" rather than "<missing>", so saving creates the file
  // even with no entries. In the repeat case, " a " and "A" are one key: it keeps the first
  // trimmed spelling and position with the last value (a=3 before b=2). The CRLF case moves
  // [httpd] to the end and keeps other bytes, including non-UTF-8 ones. It also ends the
  // unterminated "z = 9 " with the file's own CRLF.
  const std::vector<Case> cases = {
      {"no file, one entry", std::nullopt, {{"a", "b"}}, "[httpd]\na=b\n"},
      {"no file, nothing", std::nullopt, {}, ""},
      {"empty erases the section", "[httpd]\na=1\n", {}, ""},
      {"trimmed, keyless dropped, repeat keeps first place",
       std::nullopt,
       {{" a ", " 1 "}, {"", "x"}, {"b", "2"}, {"A", "3"}},
       "[httpd]\na=3\nb=2\n"},
      {"other sections kept byte for byte, CRLF followed",
       "[dhcp]\r\nip=\xff\xfe\r\n[httpd]\r\nold=1\r\n[tail]\r\nz = 9 ",
       {{"new", "2"}},
       "[dhcp]\r\nip=\xff\xfe\r\n[tail]\r\nz = 9 \r\n[httpd]\r\nnew=2\r\n"},
      {"both copies of a doubled section go", "[httpd]\na=1\n[x]\ny=2\n[httpd]\nb=3\n",
       {{"c", "4"}}, "[x]\ny=2\n[httpd]\nc=4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    // A nullopt before means the save starts with no file at all.
    if (c.before) writeAll(folder.conf, *c.before);
    EXPECT_TRUE(saveHttpdSettings(folder.conf, c.entries));
    EXPECT_EQ(readAll(folder.conf), c.after);
  }
}

TEST(HttpdSettings, ARefusedEntryWritesNothing) {
  Folder folder;
  const QByteArray before = "[x]\ny=2\n[httpd]\na=1\n";
  writeAll(folder.conf, before);
  // One bad entry next to a good one refuses the whole save, so nothing is written. The second
  // call uses a newline instead of a space to add the directive.
  EXPECT_FALSE(saveHttpdSettings(folder.conf, {{"ok", "1"}, {"server.tag", "\"x\" server.port = 81"}}));
  EXPECT_FALSE(saveHttpdSettings(folder.conf, {{"server.tag", "\"x\"\nserver.port = 81"}}));
  EXPECT_EQ(readAll(folder.conf), before);
}

// An entry is accepted when httpdEntryProblem returns empty text. Comma lists, concatenation with
// +, escaped quotes and even an empty value pass. Space-separated strings, braces, conditionals, a
// second assignment after a word, unclosed strings, and keys with spaces, '$' or a trailing '+'
// are refused.
TEST(HttpdSettings, AnEntryMustBeOneDirective) {
  struct Case {
    const char* key;
    const char* value;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"server.max-connections", "1024", true},
      {"server.tag", "\"Ovela Quill\"", true},
      {"server.tag", "\"a \\\" quote inside\"", true},
      {"accesslog.filename", "log_root + \"/access.log\"", true},
      {"setenv.add-response-header", "( \"X-A\" => \"1\", \"X-B\" => \"2\", )", true},
      {"server.modules", "( )", true},
      {"server.tag", "", true},
      {"server.tag", "\"x\" server.bind = \"0.0.0.0\"", false},
      {"server.tag", "\"x\" include_shell \"id\"", false},
      {"server.tag", "\"a\\\\\" server.bind = \"1\"", false},  // lighttpd: \" escapes, \\ does not
      {"server.tag", "\"unclosed", false},
      {"server.tag", "\"x\"\nserver.port = 81", false},
      {"server.tag", "\"x\"\rserver.port = 81", false},
      {"server.modules", "( \"a\" \"b\" )", false},
      {"a", "b = c", true},  // lighttpd refuses it, but it adds no directive
      {"x", "{ }", false},
      {"x", "1 $HTTP[\"url\"] =~ \"\"", false},
      {"x", "( \"a\" ) ( \"b\" )", false},
      {"x", "b c = d", false},
      {"a b", "1", false},
      {"$HTTP[\"url\"]", "1", false},
      {"server.modules +", "( \"mod_x\" )", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    EXPECT_EQ(httpdEntryProblem(c.key, c.value).isEmpty(), c.accepted);
  }
}

// Each line is split at its first '=' and both sides are trimmed of blanks and tabs. Blank lines,
// lines without '=' and empty keys are dropped. "B = 2" replaces "b=1" under the first spelling
// "b", and "\r\n" ends a line like "\n".
TEST(HttpdSettings, DialogLinesBecomeEntries) {
  EXPECT_EQ(parseHttpdLines("a = b = c\n\nnoequals\n= x\n  b=1\r\nB = 2\n\tc\t=\t\"q\"\t"),
            (HttpdEntries{{"a", "b = c"}, {"b", "2"}, {"c", "\"q\""}}));
}

TEST(HttpdSettings, SrvConfGetsExactlyTheSavedLinesAfterTheFixedOnes) {
  Folder folder;
  // Parsing, saving and loading in a row: the same path the dialog's text takes to the file and
  // back.
  ASSERT_TRUE(saveHttpdSettings(folder.conf, parseHttpdLines("server.max-connections=1024\n"
                                                             "server.tag = \"Ovela\"")));
  std::vector<std::pair<std::string, std::string>> entries;
  // buildServerConfig takes std::string pairs, so the loaded Qt pairs are converted in their saved
  // order.
  for (const auto& [key, value] : loadHttpdSettings(folder.conf)) {
    entries.emplace_back(key.toStdString(), value.toStdString());
  }
  const std::string text = buildServerConfig("/srv/console/", 80, entries);
  const std::string fixed = buildServerConfig("/srv/console/", 80, {});
  // The fixed lines come out unchanged. Each saved entry is then appended as "key = value\r\n" in
  // saved order, with no other change.
  EXPECT_EQ(text, fixed + "server.max-connections = 1024\r\nserver.tag = \"Ovela\"\r\n");
}

// The settings file's writer with hostile values: each is refused and the file stays byte for
// byte; a long value is written and read back whole.
TEST(HttpdSettings, ControlCharactersInAValueWriteNothing) {
  // QString::fromUtf8 with length 4 keeps the embedded NUL that a C-string literal would end at.
  // U+0085, U+2028 and U+2029 are Unicode line and paragraph breaks, refused like CR and LF.
  const QString hostile[] = {
      QStringLiteral("\"x\r\""),
      QStringLiteral("\"x\"\nserver.port = 81"),
      QStringLiteral("\"x\"\r\nserver.port = 81"),
      QString::fromUtf8("\"x\0\"", 4),
      QStringLiteral("\"x\x01\""),
      QStringLiteral("\"x\x1f\""),
      QStringLiteral("\"x\x7f\""),
      QStringLiteral("\"x\u0085server.port = 81\""),
      QStringLiteral("\"x\u2028server.port = 81\""),
      QStringLiteral("\"x\u2029\""),
  };
  Folder folder;
  const QByteArray before = "[x]\ny=2\n[httpd]\na=1\n";
  for (const QString& value : hostile) {
    SCOPED_TRACE(value.toStdString());
    // The same folder is reused, so the starting bytes are written again before each value and
    // each check starts from identical content.
    writeAll(folder.conf, before);
    EXPECT_FALSE(httpdEntryProblem("server.tag", value).isEmpty());
    EXPECT_FALSE(saveHttpdSettings(folder.conf, {{"ok", "1"}, {"server.tag", value}}));
    EXPECT_EQ(readAll(folder.conf), before);
  }
  // Tabs are control characters that stay allowed. They are saved and loaded back as they were,
  // unlike the values above.
  const QString tabs = QStringLiteral("(\t\"a\",\t\"b\"\t)");
  // 1 << 20 = 1048576 'x' characters plus two quotes must survive the save and load whole.
  const QString longValue = '"' + QString(1 << 20, 'x') + '"';
  ASSERT_TRUE(saveHttpdSettings(folder.conf, {{"server.tag", longValue}, {"server.modules", tabs}}));
  EXPECT_EQ(loadHttpdSettings(folder.conf), (HttpdEntries{{"server.tag", longValue}, {"server.modules", tabs}}));
}

TEST(HttpdSettings, TheSettingsFileIsBesideTheProgram) {
  // The program path gets ".conf" appended, and a trailing ".exe" is replaced by it.
  EXPECT_EQ(httpdSettingsPath("/opt/site/ovl4_quill"), "/opt/site/ovl4_quill.conf");
  EXPECT_EQ(httpdSettingsPath("/opt/site/ovl4_quill.exe"), "/opt/site/ovl4_quill.conf");
}

}  // namespace
}  // namespace console
