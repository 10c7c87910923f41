// jtresdata.cgi run as the web server runs it: a CGI environment in, a CGI reply on its output.
#include "platform/winmsg.h"
#include "tests/support/desktop.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/web_root.h"
#include "tests/webexec/jtresdata_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>

namespace {

using namespace jtresdata_test;
using testsupport::writeFile;

const std::string kPage = "<html><body>IDX</body></html>";
const std::string kCss = "body { color: red; }";
const std::string kScript = "var a = 1;";
const std::string kNoDot = "plain text without an extension";
const std::string kJpeg = "\xFF\xD8\xFF\xE0 jpeg bytes";
// The two sizes sit one byte apart around 1024, so an error at exactly that size shows up in one
// case but not the other.
const std::string k1024 = patternBytes(1024, 3);
const std::string k1025 = patternBytes(1025, 5);
// This is 768 bytes. Because 7 is odd, (i*7)&0xFF steps through all 256 values in every run of 256
// indexes, so each byte value appears three times.
const std::string kAllBytes = patternBytes(256 * 3, 0);

// The fixture lays the entries end to end in this order, so the offsets follow from the sizes.
// index.html is at 0,29, then css/main.css is at 29,20. "Images/Mixed.GIF" keeps its case in the
// index line so that a lower-case request tests case-insensitive lookup.
std::vector<Entry> standardEntries() {
  return {
      {"index.html", kPage},          {"css/main.css", kCss},        {"js/app.js", kScript},
      {"fonts/readme", kNoDot},       {"images/photo.jpeg", kJpeg},  {"js/empty.js", ""},
      {"images/k1024.png", k1024},    {"images/k1025.png", k1025},   {"sounds/all.mp3", kAllBytes},
      {"Images/Mixed.GIF", "gif"},    {"fonts/a.otf", "otf"},        {"images/b.jpg", "jpg"},
  };
}

struct CgiCase {
  const char* label;
  // A row may carry no archive, or any bytes at all, including headers that are not valid.
  std::optional<std::string> archive;  // nullopt: no resdata.bin at all
  std::string query;
  int status;  // 0 expects no output at all
  // An empty value skips the Content-Type check in the test body.
  std::string contentType;
  std::string body;
};

// gtest calls this to print a parameter, so a failure shows the label instead of the archive's raw
// bytes.
void PrintTo(const CgiCase& c, std::ostream* os) { *os << c.label; }

std::vector<CgiCase> cgiCases() {
  // This archive is built once and shared by most rows. The fixture adds 0x5A to every byte of the
  // index and entries.
  const auto standard = buildArchive(standardEntries(), 0x5A);
  const auto ok = [](const char* label, std::string archive, std::string query, std::string type,
                     std::string body) {
    return CgiCase{label, std::move(archive), std::move(query), 200, std::move(type), std::move(body)};
  };
  // Every failure row asks for js/app.js and expects no Content-Type and an empty body. A status
  // of 0 selects the empty-reply check.
  const auto failed = [](const char* label, std::optional<std::string> archive, int status) {
    return CgiCase{label, std::move(archive), "fdx=js/app.js", status, "", ""};
  };
  // The header is "%04X%02X", so with shift AB it ends in "AB". Lowering the first six characters
  // turns that into "ab", which checks that the program accepts lower-case hex.
  std::string lowerHexHeader = buildArchive(standardEntries(), 0xAB);
  lowerHexHeader.replace(0, 6, [&] {
    std::string h = lowerHexHeader.substr(0, 6);
    for (char& c : h)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return h;
  }());

  // "index past the end" declares 0x400 = 1024 index bytes, but only 16 follow. "header cut short"
  // gives three bytes where six are needed. "broken header" puts "ZZ" in the length field.
  return {
      ok("root: no query", standard, "", "text/html", kPage),
      ok("empty fdx", standard, "fdx=", "text/html", kPage),
      ok("slash-only fdx", standard, "fdx=///", "text/html", kPage),
      ok("case and leading slash", standard, "fdx=/CSS/Main.CSS", "text/css", kCss),
      ok("field name in any case", standard, "FDX=js/app.js", "text/javascript", kScript),
      ok("percent-decoded", standard, "fdx=js%2Fapp%2Ejs", "text/javascript", kScript),
      ok("first fdx wins", standard, "x=1&fdx=js/app.js&fdx=css/main.css", "text/javascript", kScript),
      ok("name without a dot", standard, "fdx=fonts/readme", "text/html", kNoDot),
      ok(".jpeg is not .jpg", standard, "fdx=images/photo.jpeg", "application/octet-stream", kJpeg),
      ok(".jpg", standard, "fdx=images/b.jpg", "image/jpeg", "jpg"),
      ok(".otf", standard, "fdx=fonts/a.otf", "font/otf", "otf"),
      ok("index line in another case", standard, "fdx=images/mixed.gif", "image/gif", "gif"),
      ok("empty entry", standard, "fdx=js/empty.js", "text/javascript", ""),
      ok("entry of 1024 bytes", standard, "fdx=images/k1024.png", "image/png", k1024),
      ok("entry of 1025 bytes", standard, "fdx=images/k1025.png", "image/png", k1025),
      ok("every byte value, shift 5A", standard, "fdx=sounds/all.mp3", "audio/mpeg", kAllBytes),
      ok("shift 00", buildArchive(standardEntries(), 0x00), "fdx=sounds/all.mp3", "audio/mpeg", kAllBytes),
      ok("shift FF", buildArchive(standardEntries(), 0xFF), "fdx=sounds/all.mp3", "audio/mpeg", kAllBytes),
      // With shift C3 every "=" of the index is stored as the byte 0.
      ok("index byte 0", buildArchive(standardEntries(), 0xC3), "fdx=css/main.css", "text/css", kCss),
      ok("lower-case hex header", lowerHexHeader, "fdx=css/main.css", "text/css", kCss),
      {"unknown name", standard, "fdx=js/missing.js", 404, "text/html", ""},
      {"bad percent escape", standard, "fdx=%zz", 404, "text/html", ""},
      failed("no archive", std::nullopt, 0),
      failed("no index.html line", buildArchive({{"js/app.js", kScript}}, 0x10), 0),
      failed("broken header", "00ZZ5A" + standard.substr(6), 500),
      failed("header cut short", "002", 500),
      failed("index past the end", "0400" "00index.html=0,1", 500),
      failed("index line without a comma", buildArchive("index.html=0,1\r\njs/app.js=0", "x", 0), 500),
      failed("non-decimal offset", buildArchive("index.html=0,1\r\njs/app.js=0x1,1", "xx", 0), 500),
      failed("negative length", buildArchive("index.html=0,1\r\njs/app.js=0,-1", "x", 0), 500),
      failed("entry past the end", buildArchive("index.html=0,1\r\njs/app.js=0,2000", "x", 0), 500),
  };
}

// All tests in the suite share one web root. Each test first rewrites or removes resdata.bin under
// it, so no test depends on what the last one left.
class JtresdataCgi : public ::testing::TestWithParam<CgiCase> {
 protected:
  // The web root is built once per suite. TearDownTestSuite deletes it and clears the pointer.
  static void SetUpTestSuite() { root_ = new testsupport::TempWebRoot; }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }
  static std::filesystem::path archivePath() { return root_->webRoot() + "/resdata.bin"; }
  // The process must exit 0 even for 404 and 500 replies, because faults travel in the CGI status,
  // not the exit code.
  static testsupport::CgiResult request(const std::string& query) {
    testsupport::CgiCall call;
    call.query = query;
    const auto result = root_->runCgi("jtresdata.cgi", call);
    EXPECT_EQ(result.exitCode, 0);
    return result;
  }

  static testsupport::TempWebRoot* root_;
};
testsupport::TempWebRoot* JtresdataCgi::root_ = nullptr;

TEST_P(JtresdataCgi, AnswersFromTheArchive) {
  const auto& c = GetParam();
  // The archive is removed first so that a nullopt row really runs with no file. remove on a
  // missing path returns false and does not throw.
  std::filesystem::remove(archivePath());
  if (c.archive)
    writeFile(archivePath(), *c.archive);

  const auto reply = request(c.query);
  // Status 0 means the program gave no answer of its own. The reply is then a bare 200 with no
  // Content-Type and a zero length.
  if (c.status == 0) {
    // No asset of its own: the frame's empty reply.
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.headers.count("content-type"), 0u);
    // at() throws if the header is absent, which also fails the test.
    EXPECT_EQ(reply.headers.at("content-length"), "0");
    EXPECT_EQ(reply.body, "");
    return;
  }
  EXPECT_EQ(reply.status, c.status);
  if (!c.contentType.empty()) {
    EXPECT_EQ(reply.headers.at("content-type"), c.contentType);
  }
  ASSERT_TRUE(reply.headers.count("content-length"));
  // The declared length must equal the bytes actually received, including for the empty entry.
  EXPECT_EQ(reply.headers.at("content-length"), std::to_string(reply.body.size()));
  EXPECT_EQ(reply.body, c.body);
}

// gtest names may hold only letters, digits and underscores. Every other character in a label
// becomes '_', so ".jpeg is not .jpg" becomes "_jpeg_is_not__jpg".
INSTANTIATE_TEST_SUITE_P(Cases, JtresdataCgi, ::testing::ValuesIn(cgiCases()),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.label; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// A folder where the archive should be is no archive: the empty reply.
TEST_F(JtresdataCgi, ArchiveThatIsAFolderGetsTheEmptyReply) {
  // remove_all also clears a folder left by an earlier run, so create_directory starts from
  // nothing.
  std::filesystem::remove_all(archivePath());
  std::filesystem::create_directory(archivePath());
  const auto reply = request("fdx=js/app.js");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "");
  // Removing the folder lets later tests write resdata.bin as a plain file again.
  std::filesystem::remove(archivePath());
}

// The program's log lines reach the debug viewer window.
TEST_F(JtresdataCgi, LogLinesGoToTheDebugViewer) {
  testsupport::useOwnDesktop();
  // The window is created before the CGI starts so that the program can find it while it runs.
  auto viewer = platform::winmsg::Window::createNamed("TF_VorDebugger", "VorDebugger");
  ASSERT_NE(viewer, nullptr);
  std::vector<std::string> lines;
  // Receiving happens on its own thread because runCgi blocks until the program exits.
  std::thread receiver([&] {
    // Building a std::string from c_str() keeps the text only up to its first zero byte.
    viewer->receiveOne([&](const platform::winmsg::CopyData& m) { lines.push_back(m.data.c_str()); }, 5000);
  });
  // "ZZ" is not hex, so the header is rejected: one log line and a 500 reply.
  writeFile(archivePath(), "00ZZ5Aindex.html=0,0");
  testsupport::CgiCall call;
  call.extraEnv["OVL_DESKTOP"] = std::getenv("OVL_DESKTOP");
  const auto reply = root_->runCgi("jtresdata.cgi", call);
  // The thread is joined before lines is read, so the vector is never read while the thread may
  // still write to it.
  receiver.join();
  EXPECT_EQ(reply.status, 500);
  ASSERT_EQ(lines.size(), 1u);
  // Only the end of the line is checked. The text before " Invalid resdata header" is not fixed.
  EXPECT_TRUE(lines[0].ends_with(" Invalid resdata header")) << lines[0];
}

// The staged tree serves its sample page from the start, with Debian's jQuery packed beside it.
TEST(JtresdataStage, SamplePageIsServed) {
  // A fresh root with its staged tree, and no query, so the first call returns index.html.
  testsupport::TempWebRoot root;
  testsupport::CgiCall call;
  const auto page = root.runCgi("jtresdata.cgi", call);
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.headers.at("content-type"), "text/html");
  // The page refers to js/jtw.js, which the loop below then fetches.
  EXPECT_NE(page.body.find("js/jtw.js"), std::string::npos);
  const std::string pageSource = std::string(OVL_SOURCE_DIR) + "/tools/sample-page/";
  const std::pair<const char*, std::string> assets[] = {
      {"css/jtw.css", pageSource + "css/jtw.css"},
      {"js/jtw.js", pageSource + "js/jtw.js"},
      {"images/virtui/btn_login.png", pageSource + "images/virtui/btn_login.png"},
      {"js/jquery.min.js", "/usr/share/javascript/jquery/jquery.min.js"},
  };
  // Each asset must come back byte for byte equal to its source file on disk.
  for (const auto& [asset, source] : assets) {
    SCOPED_TRACE(asset);
    call.query = std::string("fdx=") + asset;
    const auto reply = root.runCgi("jtresdata.cgi", call);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, testsupport::readFile(source));
  }
}

}  // namespace
