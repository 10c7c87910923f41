// The asset handler's library: names, content types, index lines, the archive reader and the
// log lines of each failure.
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"
#include "tests/webexec/jtresdata_fixture.h"
#include "webexec/jtresdata/archivefile.h"
#include "webexec/jtresdata/archiveindex.h"
#include "webexec/jtresdata/assetname.h"
#include "webexec/jtresdata/handler.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

using namespace jtresdata_test;
using testsupport::writeFile;
using jtresdata::EntryPlace;

// The type comes only from the exact lower-case extension after the last dot of the last path
// part. ".jpeg", ".htm", ".woff2", "a." and ".PNG" give octet-stream. A last part with no dot
// ("a.b/readme") or only a leading dot (".hidden") gives text/html.
TEST(JtresdataContentType, ByExtensionInTheLastPathPart) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"images/a.png", "image/png"},      {"fonts/a.otf", "font/otf"},
      {"sounds/a.mp3", "audio/mpeg"},     {"js/a.js", "text/javascript"},
      {"images/a.jpg", "image/jpeg"},     {"index.html", "text/html"},
      {"images/a.gif", "image/gif"},      {"css/a.css", "text/css"},
      {"fonts/readme", "text/html"},      {"a.b/readme", "text/html"},
      {"css/.hidden", "text/html"},       {"images/a.jpeg", "application/octet-stream"},
      {"a.htm", "application/octet-stream"}, {"js/a.", "application/octet-stream"},
      {"fonts/a.woff2", "application/octet-stream"}, {"js/a.min.js", "text/javascript"},
      {"images/a.PNG", "application/octet-stream"},  // names are lower-cased before this
  };
  for (const auto& [name, type] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(jtresdata::contentTypeFor(name), type);
  }
}

// A missing, empty or all-slash value gives index.html. Only leading '/' characters are dropped:
// inner "//" and a backslash stay as they are.
TEST(JtresdataAssetName, FromTheFdxValue) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {std::nullopt, "index.html"},
      {"", "index.html"},
      {"////", "index.html"},
      {"/CSS/Main.CSS", "css/main.css"},
      {"JS/App.js", "js/app.js"},
      {"css//a.css", "css//a.css"},
      {"/\\a", "\\a"},
      {"images/\xC3\x84.PNG", "images/\xC3\x84.png"},  // only A-Z are lowered
  };
  for (const auto& [fdx, name] : cases) {
    SCOPED_TRACE(fdx.value_or("(none)"));
    EXPECT_EQ(jtresdata::assetName(fdx), name);
  }
}

// The first line whose name matches in any case wins, so "1,2" from "css/Main.css" hides the later
// "3,4". The value is everything after the first '=', as in "7,8=9". Lines ended by a lone LF, a
// lone CR or CR LF all work, and the last line needs no terminator.
TEST(JtresdataIndex, FindsTheFirstLineByNameInAnyCase) {
  const std::string index =
      "no equals sign\r\n"
      "css/Main.css=1,2\n"
      "css/main.css=3,4\r"
      "\r\n"
      "=5,6\r\n"
      "js/a.js=7,8=9\r\n"
      "last=10,11";
  // Getting exactly "1,2" shows that the lone LF ends the line and is not part of the value.
  EXPECT_EQ(jtresdata::findIndexValue(index, "css/main.css"), "1,2");
  EXPECT_EQ(jtresdata::findIndexValue(index, "CSS/MAIN.CSS"), "1,2");
  EXPECT_EQ(jtresdata::findIndexValue(index, "js/a.js"), "7,8=9");
  EXPECT_EQ(jtresdata::findIndexValue(index, "last"), "10,11");
  EXPECT_EQ(jtresdata::findIndexValue(index, "no equals sign"), std::nullopt);
  // A name matches only as a whole line key, never as a prefix.
  EXPECT_EQ(jtresdata::findIndexValue(index, "css/main"), std::nullopt);
  EXPECT_EQ(jtresdata::findIndexValue("", "index.html"), std::nullopt);
}

// The value must be two runs of decimal digits joined by one comma, each at most 2147483647. So
// 2147483648 fails. Signs, spaces, hex, empty fields and a third field all fail too.
TEST(JtresdataIndex, EntryPlaceIsTwoPlainDecimals) {
  struct Case {
    std::string value;
    std::optional<std::pair<std::int64_t, std::int64_t>> place;
  };
  const std::vector<Case> cases = {
      {"0,0", {{0, 0}}},
      {"12,345", {{12, 345}}},
      {"2147483647,2147483647", {{2147483647, 2147483647}}},
      {"2147483648,1", std::nullopt},
      {"1,99999999999999999999", std::nullopt},
      {"10", std::nullopt},
      {"", std::nullopt},
      {",", std::nullopt},
      {"1,", std::nullopt},
      {"-1,2", std::nullopt},
      {"+1,2", std::nullopt},
      {" 1,2", std::nullopt},
      {"1,2 ", std::nullopt},
      {"0x10,2", std::nullopt},
      {"1,2,3", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto place = jtresdata::parseEntryPlace(c.value);
    ASSERT_EQ(place.has_value(), c.place.has_value());
    if (place) {
      EXPECT_EQ(place->offset, c.place->first);
      EXPECT_EQ(place->length, c.place->second);
    }
  }
}

// Entries of 1023, 1024, 1025 and 5000 bytes straddle the 1024 edge, once for each of the four
// shifts. open and then readIndex must succeed before readEntry is called.
TEST(JtresdataArchiveFile, ReadsEntriesAcrossChunkEdgesWithEveryShift) {
  testsupport::TempFolder dir;
  const std::vector<Entry> entries = {{"index.html", "page"},
                                      {"a.bin", patternBytes(1023)},
                                      {"b.bin", patternBytes(1024, 1)},
                                      {"c.bin", patternBytes(1025, 2)},
                                      {"d.bin", patternBytes(5000, 3)}};
  for (unsigned shift : {0x00u, 0x01u, 0x80u, 0xFFu}) {
    SCOPED_TRACE(shift);
    writeFile(dir.path() / "resdata.bin", buildArchive(entries, static_cast<std::uint8_t>(shift)));
    jtresdata::ArchiveFile archive;
    std::error_code error;
    archive.open((dir.path() / "resdata.bin").string(), error);
    ASSERT_FALSE(error);
    archive.readIndex(error);
    ASSERT_FALSE(error);
    // shift() reports the value read from the header's last two hex digits.
    EXPECT_EQ(archive.shift(), shift);
    for (const auto& e : entries) {
      // Places are taken from the archive's own index text, so lookup and parsing are exercised
      // along with reading.
      const auto place = jtresdata::parseEntryPlace(*jtresdata::findIndexValue(archive.indexText(), e.name));
      const std::string body = archive.readEntry(*place, error);
      ASSERT_FALSE(error);
      EXPECT_EQ(body, e.content) << e.name;
    }
  }
}

// The entry area holds four bytes, "page". {4,0} ends exactly at the end and passes, while {5,0}
// starts past it and fails.
TEST(JtresdataArchiveFile, StopsAtTheEndOfTheFile) {
  testsupport::TempFolder dir;
  const auto path = (dir.path() / "resdata.bin").string();
  writeFile(path, buildArchive("index.html=0,4", "page", 0x33));
  jtresdata::ArchiveFile archive;
  std::error_code error;
  archive.open(path, error);
  ASSERT_FALSE(error);
  archive.readIndex(error);
  ASSERT_FALSE(error);
  using jtresdata::ArchiveError;
  // One byte too many gives an empty string and ShortEntry, not a partial read.
  EXPECT_EQ(archive.readEntry(EntryPlace{0, 5}, error), "");
  EXPECT_EQ(error, ArchiveError::ShortEntry);
  // No error comes back right after a failed call, so each readEntry sets the error afresh.
  archive.readEntry(EntryPlace{4, 0}, error);
  EXPECT_FALSE(error);
  archive.readEntry(EntryPlace{5, 0}, error);
  EXPECT_EQ(error, ArchiveError::ShortEntry);
  // Offset plus length is 4294967294, far beyond the four-byte area, and is still reported as
  // ShortEntry.
  archive.readEntry(EntryPlace{2147483647, 2147483647}, error);
  EXPECT_EQ(error, ArchiveError::ShortEntry);
  // Offsets count from the start of the entry area, not the file, so the 6-byte header and 14-byte
  // index are not counted.
  EXPECT_EQ(archive.readEntry(EntryPlace{1, 3}, error), "age");
  EXPECT_FALSE(error);
}

// What the handler answers and logs for each kind of archive fault.
TEST(JtresdataHandler, AnswersAndLogLinesOfEachFailure) {
  struct Case {
    const char* label;
    std::optional<std::string> archive;  // nullopt: no file
    std::optional<std::string> fdx;
    std::optional<int> status;  // nullopt: no reply of its own
    std::vector<std::string> log;
  };
  const std::string good = buildArchive({{"index.html", "page"}, {"js/a.js", "a"}}, 0x40);
  // "FFFF00" declares 65535 index bytes. In "0000-1" the shift field is not hex. The last two rows
  // break the index.html entry itself, so they fail even when no fdx is given, and the log names
  // the entry.
  const std::vector<Case> cases = {
      {"served", good, "js/a.js", 200, {}},
      {"unknown name", good, "js/b.js", 404, {}},
      {"no archive", std::nullopt, std::nullopt, std::nullopt, {}},
      {"no index.html", buildArchive({{"js/a.js", "a"}}, 0x40), "js/a.js", std::nullopt, {"Invalid resdata"}},
      {"header not hex", "0G0000", std::nullopt, 500, {"Invalid resdata header"}},
      {"shift not hex", "0000-1", std::nullopt, 500, {"Invalid resdata header"}},
      {"empty file", "", std::nullopt, 500, {"Invalid resdata header"}},
      {"index past the end", "FFFF00index.html=0,0", std::nullopt, 500, {"Invalid resdata index: past the end of the file"}},
      {"no comma", buildArchive("index.html=0", "", 0), std::nullopt, 500, {"Invalid resdata entry index.html"}},
      {"entry past the end", buildArchive("index.html=0,9", "page", 0), std::nullopt, 500,
       {"Invalid resdata entry index.html: past the end of the file"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh folder for each row keeps one row's archive from leaking into the next.
    testsupport::TempFolder dir;
    if (c.archive)
      writeFile(dir.path() / "resdata.bin", *c.archive);
    std::vector<std::string> log;
    const auto reply = jtresdata::handleRequest(c.fdx, dir.path().string(),
                                                [&](const std::string& line) { log.push_back(line); });
    EXPECT_EQ(log, c.log);
    ASSERT_EQ(reply.has_value(), c.status.has_value());
    if (!reply)
      continue;
    EXPECT_EQ(reply->status, *c.status);
    // Replies that are not 200 must carry no body.
    if (reply->status != 200) {
      EXPECT_EQ(reply->body, "");
    }
  }
}

TEST(JtresdataHandler, ArchiveThatCannotBeOpenedIsLoggedAndAFolderIsLikeNone) {
  testsupport::TempFolder dir;
  std::vector<std::string> log;
  const auto handle = [&] {
    return jtresdata::handleRequest(std::nullopt, dir.path().string(),
                                    [&](const std::string& line) { log.push_back(line); });
  };
  // A folder with the archive's name counts as no archive: no reply and no log line.
  std::filesystem::create_directory(dir.path() / "resdata.bin");
  EXPECT_FALSE(handle().has_value());
  EXPECT_TRUE(log.empty()) << "a folder is no archive: no line, as without one";
  std::filesystem::remove(dir.path() / "resdata.bin");

  // A socket file cannot be opened, even by root.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // Binding a UNIX socket creates a file system entry at the archive path.
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = (dir.path() / "resdata.bin").string();
  // sun_path must also hold the terminating zero, which is why the test uses a strict less-than
  // and copies size plus one bytes.
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_FALSE(handle().has_value());
  // The folder case added nothing to the log, so this is the only line.
  EXPECT_EQ(log, std::vector<std::string>{"Cannot open resdata"});
  ::close(fd);
}

}  // namespace
