// jtresdata.cgi run as the web server runs it: a CGI environment in, a CGI reply on its output.
#include "tests/webexec/jtresdata_fixture.h"

#include <gtest/gtest.h>

#include <optional>

#ifndef OVL_JTRESDATA_PROGRAM
#error "the build passes the path of jtresdata.cgi"
#endif

namespace {

using namespace jtresdata_test;

const std::string kPage = "<html><body>IDX</body></html>";
const std::string kCss = "body { color: red; }";
const std::string kScript = "var a = 1;";
const std::string kNoDot = "plain text without an extension";
const std::string kJpeg = "\xFF\xD8\xFF\xE0 jpeg bytes";
const std::string k1024 = patternBytes(1024, 3);
const std::string k1025 = patternBytes(1025, 5);
const std::string kAllBytes = patternBytes(256 * 3, 0);

std::vector<Entry> standardEntries() {
  return {
      {"index.html", kPage},          {"css/main.css", kCss},        {"js/app.js", kScript},
      {"fonts/readme", kNoDot},       {"images/photo.jpeg", kJpeg},  {"js/empty.js", ""},
      {"images/k1024.png", k1024},    {"images/k1025.png", k1025},   {"sounds/all.mp3", kAllBytes},
      {"Images/Mixed.GIF", "gif"},    {"fonts/a.otf", "otf"},        {"images/b.jpg", "jpg"},
  };
}

struct Reply {
  std::string raw;
  std::string statusLine;  // "" when the program wrote nothing
  std::string contentType;
  std::optional<std::size_t> contentLength;
  std::string body;
};

Reply parseReply(const std::string& out) {
  Reply reply;
  reply.raw = out;
  if (out.empty())
    return reply;
  const auto headerEnd = out.find("\r\n\r\n");
  if (headerEnd == std::string::npos) {
    ADD_FAILURE() << "no end of the header block in: " << out;
    return reply;
  }
  std::size_t pos = 0;
  while (pos < headerEnd) {
    const auto eol = out.find("\r\n", pos);
    const auto line = out.substr(pos, eol - pos);
    pos = eol + 2;
    const auto colon = line.find(": ");
    const auto name = line.substr(0, colon), value = line.substr(colon + 2);
    if (name == "Status")
      reply.statusLine = value;
    else if (name == "Content-Type")
      reply.contentType = value;
    else if (name == "Content-Length")
      reply.contentLength = std::stoul(value);
  }
  reply.body = out.substr(headerEnd + 4);
  return reply;
}

struct CgiCase {
  const char* label;
  std::optional<std::string> archive;  // nullopt: no resdata.bin at all
  std::string query;
  std::string statusLine;  // "" expects no output at all
  std::string contentType;
  std::string body;
};

void PrintTo(const CgiCase& c, std::ostream* os) { *os << c.label; }

std::vector<CgiCase> cgiCases() {
  const auto standard = buildArchive(standardEntries(), 0x5A);
  const auto ok = [](const char* label, std::string archive, std::string query, std::string type,
                     std::string body) {
    return CgiCase{label, std::move(archive), std::move(query), "200 OK", std::move(type), std::move(body)};
  };
  const auto failed = [](const char* label, std::optional<std::string> archive, std::string status) {
    return CgiCase{label, std::move(archive), "fdx=js/app.js", std::move(status), "", ""};
  };
  std::string lowerHexHeader = buildArchive(standardEntries(), 0xAB);
  lowerHexHeader.replace(0, 6, [&] {
    std::string h = lowerHexHeader.substr(0, 6);
    for (char& c : h)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return h;
  }());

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
      {"unknown name", standard, "fdx=js/missing.js", "404 Not Found", "text/html", ""},
      {"unreadable query", standard, "fdx=%zz", "404 Not Found", "text/html", ""},
      failed("no archive", std::nullopt, ""),
      failed("no index.html line", buildArchive({{"js/app.js", kScript}}, 0x10), ""),
      failed("broken header", "00ZZ5A" + standard.substr(6), "500 Internal Server Error"),
      failed("header cut short", "002", "500 Internal Server Error"),
      failed("index past the end", "0400" "00index.html=0,1", "500 Internal Server Error"),
      failed("index line without a comma", buildArchive("index.html=0,1\r\njs/app.js=0", "x", 0), "500 Internal Server Error"),
      failed("non-decimal offset", buildArchive("index.html=0,1\r\njs/app.js=0x1,1", "xx", 0), "500 Internal Server Error"),
      failed("negative length", buildArchive("index.html=0,1\r\njs/app.js=0,-1", "x", 0), "500 Internal Server Error"),
      failed("entry past the end", buildArchive("index.html=0,1\r\njs/app.js=0,2000", "x", 0), "500 Internal Server Error"),
  };
}

class JtresdataCgi : public ::testing::TestWithParam<CgiCase> {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new ScratchDir;
    const auto htdocs = scratch_->path() / "jtweb/win32/htdocs";
    std::filesystem::create_directories(htdocs);
    std::filesystem::copy_file(OVL_JTRESDATA_PROGRAM, htdocs / "jtresdata.cgi");
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }
  static std::filesystem::path webRoot() { return scratch_->path() / "jtweb"; }

  static Reply request(const std::string& query) {
    const auto run = runProgram((webRoot() / "win32/htdocs/jtresdata.cgi").string(), {},
                                {{"GATEWAY_INTERFACE", "CGI/1.1"},
                                 {"REQUEST_METHOD", "GET"},
                                 {"QUERY_STRING", query},
                                 {"SCRIPT_NAME", "/jtresdata.cgi"},
                                 {"SERVER_PROTOCOL", "HTTP/1.1"},
                                 {"REMOTE_ADDR", "127.0.0.1"}},
                                scratch_->path() / "stderr.txt");
    EXPECT_EQ(run.exitCode, 0);
    return parseReply(run.out);
  }

  static ScratchDir* scratch_;
};
ScratchDir* JtresdataCgi::scratch_ = nullptr;

TEST_P(JtresdataCgi, AnswersFromTheArchive) {
  const auto& c = GetParam();
  const auto archivePath = webRoot() / "resdata.bin";
  std::filesystem::remove(archivePath);
  if (c.archive)
    writeFile(archivePath, *c.archive);

  const auto reply = request(c.query);
  EXPECT_EQ(reply.statusLine, c.statusLine);
  if (c.statusLine.empty()) {
    EXPECT_EQ(reply.raw, "");
    return;
  }
  if (!c.contentType.empty()) {
    EXPECT_EQ(reply.contentType, c.contentType);
  }
  ASSERT_TRUE(reply.contentLength.has_value());
  EXPECT_EQ(*reply.contentLength, reply.body.size());
  EXPECT_EQ(reply.body, c.body);
}

INSTANTIATE_TEST_SUITE_P(Cases, JtresdataCgi, ::testing::ValuesIn(cgiCases()),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.label; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// A folder where the archive should be cannot be read as one: nothing is sent.
TEST_F(JtresdataCgi, ArchiveThatIsAFolderSendsNothing) {
  const auto archivePath = webRoot() / "resdata.bin";
  std::filesystem::remove_all(archivePath);
  std::filesystem::create_directory(archivePath);
  EXPECT_EQ(request("fdx=js/app.js").raw, "");
  std::filesystem::remove(archivePath);
}

}  // namespace
