// GET and POST against a local test server: status handling, chunked replies, the request sent,
// the unreachable server and the time-out, and the log lines of both profiles.
#include "common/http.h"
#include "test_http_server.h"
#include "tests/support/log_capture.h"

#include <sstream>

namespace common {
namespace {

using testing::TestHttpServer;

// 16 << 20 is 16,777,216 bytes, over five times the 3,145,728-byte body of the "big" case, so only
// the limit test below ever reaches a body limit.
constexpr std::size_t kRoomy = std::size_t{16} << 20;  // more than any reply of these tests

// Builds a whole response whose Content-Length is the body's size and which closes the connection,
// so the client reads exactly the body; reply("404 Not Found", "missing") announces 7 bytes.
std::string reply(const std::string& status, const std::string& body) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// Collects each test's log lines through LogCapture; TearDown puts the time-out back to 90 seconds
// before the base TearDown, so the 300 ms set by SilentServerTimesOut does not carry into later
// tests.
class HttpTest : public testsupport::LogCapture {
 protected:
  void TearDown() override {
    setHttpTimeout(std::chrono::seconds(90));
    LogCapture::TearDown();
  }
};

// The stream is written from its start only on status 200: a 302 is not followed and a 404 keeps
// its body out. The single log line gives the byte count on success and the status otherwise.
TEST_F(HttpTest, GetWritesTheBodyOnlyOnStatus200) {
  const std::string chunked =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n7\r\n, world\r\n0\r\n\r\n";
  const std::string bigBody(3 << 20, 'm');
  const struct {
    const char* name;
    std::string reply;
    bool ok;
    std::string streamAfter;  // the stream starts as "0123456789ABCDEF"
    std::string lineAfterLead;
  } cases[] = {
      {"200", reply("200 OK", "{\"a\":1}"), true, "{\"a\":1}789ABCDEF", " OK (7 bytes) "},
      {"200 empty", reply("200 OK", ""), true, "0123456789ABCDEF", " OK (0 bytes) "},
      {"chunked", chunked, true, "hello, worldCDEF", " OK (12 bytes) "},
      {"404", reply("404 Not Found", "missing"), false, "0123456789ABCDEF", " ErrCode: 404 for "},
      {"302", reply("302 Found", ""), false, "0123456789ABCDEF", " ErrCode: 302 for "},
      {"big", reply("200 OK", bigBody), true, bigBody, " OK (3145728 bytes) "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearLines();
    TestHttpServer server({c.reply});
    const std::string url = "http://" + server.hostPort() + "/resources/a.png?x=1";
    std::string stream = "0123456789ABCDEF";
    EXPECT_EQ(doSrvGet2(url, kRoomy, stream), c.ok);
    // Only the common prefix is compared: "{"a":1}" has 7 bytes, so the stream must read
    // "{"a":1}789ABCDEF", the body over the first 7 characters and the old tail kept.
    EXPECT_EQ(stream.substr(0, c.streamAfter.size()), c.streamAfter.substr(0, stream.size()));
    // On success the stream grows only when the body is longer than its 16 characters (to
    // 3,145,728 for "big"); a failed call leaves all 16 as they were.
    EXPECT_EQ(stream.size(), std::max<std::size_t>(16, c.ok ? c.streamAfter.size() : 16));
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0], "doSrvGet(2)" + c.lineAfterLead + url);
  }
}

TEST_F(HttpTest, GetSendsTheUserAgentAndTheTarget) {
  TestHttpServer server({reply("200 OK", "x")});
  std::string answer = "old";
  // The target is percent-encoded: space becomes %20, | becomes %7C and a % not followed by two
  // hex digits becomes %25, while the well-formed %2F is sent as it stands, giving the request
  // line checked below.
  ASSERT_TRUE(doSrvGet(server.hostPort(), "?mod=ident&uid=aB3dE9fG&tuk=a b|c%zz%2F%", kRoomy, answer));
  EXPECT_EQ(answer, "x");
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string request = server.requests()[0];
  EXPECT_EQ(request.rfind("GET /?mod=ident&uid=aB3dE9fG&tuk=a%20b%7Cc%25zz%2F%25 HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("\r\nUser-Agent: Ovela/4.0 (Multiplatform) Ruv/20200101 Quill/1.0\r\n"), std::string::npos);
  EXPECT_NE(request.find("\r\nHost: " + server.hostPort() + "\r\n"), std::string::npos);
}

// A "#" in a folder or file name is part of the path: the whole path reaches the server.
TEST_F(HttpTest, GetSendsAHashInThePathEncoded) {
  const struct {
    const char* path;
    const char* target;
  } cases[] = {
      {"/resources/bank#2/a.png", "/resources/bank%232/a.png"},
      {"/?mod=resource&fdx=b#1&mdx=x#y.png", "/?mod=resource&fdx=b%231&mdx=x%23y.png"},
      {"/resources/#/#", "/resources/%23/%23"},
  };
  // parseHttpUrl drops everything from a # on, as http_url_test shows, so each # must reach the
  // server as %23, bank#2 as bank%232, or the rest of the path would be lost.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TestHttpServer server({reply("200 OK", "x")});
    std::string stream;
    ASSERT_TRUE(doSrvGet2("http://" + server.hostPort() + c.path, kRoomy, stream));
    const std::string request = server.requests().at(0);
    EXPECT_EQ(request.rfind("GET " + std::string(c.target) + " HTTP/1.1\r\n", 0), 0u) << request;
  }
}

TEST_F(HttpTest, GetThatFailsLeavesTheReplyAlone) {
  TestHttpServer server({reply("500 Internal Server Error", "boom")});
  std::string answer = "old";
  EXPECT_FALSE(doSrvGet(server.hostPort(), "?mod=exam", kRoomy, answer));
  EXPECT_EQ(answer, "old");
}

// closedPort gives a port with no listener. A refused connection is logged as status 500, the two
// profiles differ only in the lead of the line, and the stream keeps its old text.
TEST_F(HttpTest, UnreachableServerLogsStatus500) {
  const std::string url = "http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/?mod=login";
  for (const bool console : {false, true}) {
    SCOPED_TRACE(console);
    useProfile(console);
    std::string stream = "keep";
    EXPECT_FALSE(doSrvGet2(url, kRoomy, stream));
    EXPECT_EQ(stream, "keep");
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0], std::string(console ? "Quill doSrvGet2" : "doSrvGet(2)") + " ErrCode: 500 for " + url);
  }
}

// The log line says a name needs the hosts file, so a .invalid name fails before any connection,
// with that reason followed by the usual status-500 line.
TEST_F(HttpTest, ANameOutsideTheHostsFileIsUnreachableAndSaysWhy) {
  const std::string url = "http://no-such-host.invalid:8416/?mod=ident";
  std::string stream;
  EXPECT_FALSE(doSrvGet2(url, kRoomy, stream));
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "Cannot resolve no-such-host.invalid: an IP address or a name in /etc/hosts is needed",
                         "doSrvGet(2) ErrCode: 500 for " + url}));
}

TEST_F(HttpTest, SilentServerTimesOut) {
  setHttpTimeout(std::chrono::milliseconds(300));
  // An empty reply leaves the server silent, so only the 300 ms time-out ends the call.
  TestHttpServer server({""});
  const std::string url = "http://" + server.hostPort() + "/?mod=exam";
  std::string stream;
  EXPECT_FALSE(doSrvGet2(url, kRoomy, stream));
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].rfind("doSrvGet(2) Exception: ", 0), 0u) << lines()[0];
  EXPECT_NE(lines()[0].find("timeout"), std::string::npos) << lines()[0];
  EXPECT_EQ(lines()[0].substr(lines()[0].size() - url.size() - 5), " for " + url);
}

TEST_F(HttpTest, AReplyLongerThanTheLimitIsAFailedCallAndNothingOfItIsKept) {
  constexpr std::size_t kLimit = 1000;
  const std::string atLimit(kLimit, 'a');
  const auto chunked = [](std::size_t size) {
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + (std::stringstream() << std::hex << size).str() +
           "\r\n" + std::string(size, 'c') + "\r\n0\r\n\r\n";
  };
  const struct {
    const char* name;
    std::string reply;
    bool ok;
  } cases[] = {
      {"exactly the limit", reply("200 OK", atLimit), true},
      {"one byte more", reply("200 OK", atLimit + "b"), false},
      // The length alone ends it: 300 MB announced, never read or held.
      {"announced 300 MB", "HTTP/1.1 200 OK\r\nContent-Length: 300000000\r\n\r\nok", false},
      {"chunked at the limit", chunked(kLimit), true},
      {"chunked past the limit", chunked(kLimit + 1), false},
  };
  // GET and POST share the same limit: a body of exactly kLimit bytes passes, one byte more fails
  // the call.
  for (const bool post : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (post ? " (POST)" : " (GET)"));
      clearLines();
      TestHttpServer server({c.reply});
      std::string answer = "old";
      const bool ok = post ? doSrvPost(server.hostPort(), "?mod=save", "load=7B7D", kLimit, answer)
                           : doSrvGet(server.hostPort(), "?mod=save", kLimit, answer);
      EXPECT_EQ(ok, c.ok);
      if (c.ok) {
        EXPECT_EQ(answer.size(), kLimit);
        continue;
      }
      // A refused reply leaves the answer as "old" and the last log line names the exceeded limit;
      // earlier lines, such as the POST request lines, are not checked.
      EXPECT_EQ(answer, "old");
      ASSERT_FALSE(lines().empty());
      EXPECT_NE(lines().back().find("Exception: body limit exceeded"), std::string::npos) << lines().back();
    }
  }
}

TEST_F(HttpTest, BadUrlIsAnExceptionLine) {
  // An empty URL, a scheme other than http and an unclosed IPv6 bracket are all refused before any
  // request, each with one Exception line rather than an ErrCode line.
  for (const std::string url : {"", "ftp://127.0.0.1/x", "http://[::1/"}) {
    SCOPED_TRACE(url);
    clearLines();
    std::string stream;
    EXPECT_FALSE(doSrvGet2(url, kRoomy, stream));
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].rfind("doSrvGet(2) Exception: ", 0), 0u) << lines()[0];
  }
}

// The hooks run for every GET of the console profile whatever its outcome: three calls, the last
// to a closed port, give three before and three after, and afterGet checks that it follows its own
// beforeGet.
TEST_F(HttpTest, ConsoleGetRunsTheThrottleHooksAroundEveryGet) {
  useProfile(true);
  int before = 0;
  int after = 0;
  profile().beforeGet = [&] { ++before; };
  profile().afterGet = [&] {
    EXPECT_EQ(after + 1, before);
    ++after;
  };
  TestHttpServer server({reply("200 OK", "abc"), reply("404 Not Found", "")});
  const std::string url = "http://" + server.hostPort() + "/?mod=ident";
  std::string stream;
  EXPECT_TRUE(doSrvGet2(url, kRoomy, stream));
  EXPECT_FALSE(doSrvGet2(url, kRoomy, stream));
  EXPECT_FALSE(doSrvGet2("http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/", kRoomy, stream));
  EXPECT_EQ(before, 3);
  EXPECT_EQ(after, 3);
  ASSERT_EQ(lines().size(), 3u);
  EXPECT_EQ(lines()[0], "Quill doSrvGet2 OK (3 bytes) " + url);
  EXPECT_EQ(lines()[1], "Quill doSrvGet2 ErrCode: 404 for " + url);
}

// Each profile logs three lines for a POST: the full URL, the form data with the kvalid value
// masked, and the result with only the target. The server still receives the form unmasked as the
// request's last bytes.
TEST_F(HttpTest, PostSendsTheFormAndLogsItMasked) {
  const struct {
    bool console;
    std::string lead;
    std::string dataLead;
  } profiles[] = {{false, "", "      Data: "}, {true, "Quill ", "Quill       Data: "}};
  for (const auto& p : profiles) {
    SCOPED_TRACE(p.console);
    useProfile(p.console);
    TestHttpServer server({reply("200 OK", "saved")});
    const std::string data = "idx=P01&kvalid=s3cret&uid=aB3dE9fG";
    std::string answer;
    ASSERT_TRUE(doSrvPost(server.hostPort(), "?mod=login", data, kRoomy, answer));
    EXPECT_EQ(answer, "saved");
    const std::string request = server.requests().at(0);
    EXPECT_EQ(request.rfind("POST /?mod=login HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nUser-Agent: Ovela/4.0 (Multiplatform) Ruv/20200101 Quill/1.0\r\n"), std::string::npos);
    EXPECT_EQ(request.substr(request.size() - data.size()), data);
    const std::vector<std::string> expected = {
        p.lead + "doSrvPost http://" + server.hostPort() + "/?mod=login",
        p.dataLead + "idx=P01&kvalid=***&uid=aB3dE9fG",
        p.lead + "doSrvPost OK (5 bytes) ?mod=login",
    };
    EXPECT_EQ(lines(), expected);
  }
}

// A failing POST still logs the URL and data lines first, so its result is the third line; an
// unreachable server counts as status 500 here too.
TEST_F(HttpTest, PostThatFailsLeavesTheReplyAlone) {
  TestHttpServer server({reply("404 Not Found", "no")});
  const struct {
    const char* name;
    std::string hostPort;
    std::string line;
  } cases[] = {
      {"404", server.hostPort(), "doSrvPost ErrCode: 404 for ?mod=save"},
      {"unreachable", "127.0.0.1:" + std::to_string(TestHttpServer::closedPort()), "doSrvPost ErrCode: 500 for ?mod=save"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearLines();
    std::string answer = "old";
    EXPECT_FALSE(doSrvPost(c.hostPort, "?mod=save", "load=7B7D", kRoomy, answer));
    EXPECT_EQ(answer, "old");
    ASSERT_EQ(lines().size(), 3u);
    EXPECT_EQ(lines()[2], c.line);
  }
}

}  // namespace
}  // namespace common
