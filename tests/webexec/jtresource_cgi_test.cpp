// jtresource run as a CGI process: the session gate, the cache served before the path check,
// names that are no file names, the question-set check and a failed fetch. The site exam server
// here is an address where nothing listens, so any fetch shows as status 500.
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/web_root.h"
#include "webexec/shared/runtime.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// The question set every stored session holds: q2/x0/gambar is the path the tests fetch through,
// and the members under q7 have names that are also no file names.
const char* const kQuestionSet = R"({"prefix": {"bankdir": "mtk2024", "waktu": 60},
  "infix": {"q2": {"opt": {"sdx": 0}, "x0": {"gambar": {"hash": "h", "file": "pola.png"}}},
            "q7": {"opt": {"sdx": 0}, "..": {".": {"file": "x"}}}}})";

class JtresourceProcess : public ::testing::Test {
 protected:
  // Site configuration is written before each test and names the server that any fetch goes to;
  // WithoutSiteConfigurationNothingIsServed removes it again.
  void SetUp() override { root.writeIdentCache("TUK Satu", "sitekey", "127.0.0.1:1", "dorvik"); }

  // A stored session in `stt` holding the question set above.
  std::string storeSession(int stt, const std::string& address = "10.0.0.5") {
    // Returns the new session id; the default address equals the REMOTE_ADDR that fetch sends, so
    // the stored session matches the caller.
    return root.storeSession(stt, kQuestionSet, address);
  }

  // Runs jtresource.cgi as its own process with the query string as given, and returns its exit
  // code, status, headers and body.
  CgiResult fetch(const std::string& query, const std::string& sessionId,
                  const std::map<std::string, std::string>& env = {}) {
    CgiCall c;
    c.query = query;
    // An empty id sends no cookie at all, which makes the program start a new session, as
    // ANewSessionTakesTheProxyAddress relies on.
    if (!sessionId.empty()) c.cookie = "jtws=" + sessionId;
    // When no proxy header gives a usable address, a new session takes this one, as the last proxy
    // case expects.
    c.remoteAddr = "10.0.0.5";
    c.extraEnv = env;
    return root.runCgi("jtresource.cgi", c);
  }

  // The cache holds files by their bare name, so one cache file answers every fdx that ends in
  // that name.
  std::string cacheFile(const std::string& name) const { return root.webRoot() + "/tmp/jtcache/" + name; }

  TempWebRoot root;
};

// The frame's reply when the handler sends nothing: 200, no type, no body.
void expectEmptyReply(const CgiResult& r) {
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.headers.count("content-type"), 0u);
  // The length header is still sent, as "0", while the type header is left out.
  EXPECT_EQ(r.headers.at("content-length"), "0");
  EXPECT_EQ(r.body, "");
}

}  // namespace

// A cached file is present, so an empty reply in the other states shows the gate stops the request
// before the cache is read.
TEST_F(JtresourceProcess, OnlyARunningExamOrPracticeGetsAnything) {
  writeFile(cacheFile("pola.png"), "cached bytes");
  for (int stt : {0, 100, 101, 130}) {
    SCOPED_TRACE(stt);
    expectEmptyReply(fetch("fdx=q2/x0/gambar/pola.png", storeSession(stt)));
    // A name not in the cache would need a fetch, which here ends in 500; the empty 200 shows that
    // no fetch was tried either.
    expectEmptyReply(fetch("fdx=q2/x0/gambar/nothere.png", storeSession(stt)));
  }
  for (int stt : {110, 120}) {
    SCOPED_TRACE(stt);
    EXPECT_EQ(fetch("fdx=q2/x0/gambar/pola.png", storeSession(stt)).body, "cached bytes");
  }
  // Without fdx nothing happens at all, not even a new session.
  std::string running = storeSession(120);
  // Counted after the running session is stored, so an equal count afterwards means neither
  // request wrote a session file.
  const std::size_t sessions = root.sessionIds().size();
  expectEmptyReply(fetch("mdx=pola.png", running));
  // No query and no cookie: unlike a request with fdx, this one does not even create a session.
  expectEmptyReply(fetch("", ""));
  EXPECT_EQ(root.sessionIds().size(), sessions);
}

TEST_F(JtresourceProcess, WithoutSiteConfigurationNothingIsServed) {
  writeFile(cacheFile("pola.png"), "cached bytes");
  std::string id = storeSession(120);
  // Removed after the session is stored, so the session itself is valid and only the configuration
  // is missing.
  root.removeIdentCache();
  expectEmptyReply(fetch("fdx=q2/x0/gambar/pola.png", id));
}

TEST_F(JtresourceProcess, TheSessionIsKeptAliveButNeverWrittenBack) {
  std::string id = storeSession(120, "10.0.0.99");
  // Both file times are set 600 seconds back, so a touch by the program stands out clearly against
  // the five seconds allowed below.
  timespec old[2] = {{std::time(nullptr) - 600, 0}, {std::time(nullptr) - 600, 0}};
  utimensat(AT_FDCWD, root.sessionPath(id).c_str(), old, 0);
  const std::string before = readFile(root.sessionPath(id));
  // q9 is not in the question set, so the reply is a refusal and is not checked; the proxy address
  // also differs from the stored 10.0.0.99.
  fetch("fdx=q9/x0/gambar/pola.png", id, {{"HTTP_X_REAL_IP", "10.0.0.7"}});
  EXPECT_EQ(readFile(root.sessionPath(id)), before) << "the new address is not written back";
  struct stat info {};
  ASSERT_EQ(stat(root.sessionPath(id).c_str(), &info), 0);
  EXPECT_GE(info.st_mtime, std::time(nullptr) - 5) << "the file was touched";
}

TEST_F(JtresourceProcess, ANewSessionTakesTheProxyAddress) {
  const std::pair<std::map<std::string, std::string>, const char*> cases[] = {
      {{{"HTTP_X_REAL_IP", "10.0.0.7, 10.0.0.1"}}, "10.0.0.7"},
      {{{"HTTP_X_REAL_IP", "10.0.0.300"}, {"HTTP_X_FORWARDED_FOR", "10.0.0.8"}}, "10.0.0.8"},
      {{{"HTTP_X_FORWARDED_FOR", "fe80::1"}}, "fe80::1"},
      {{{"HTTP_X_REAL_IP", "1.2.3.999"}, {"HTTP_X_FORWARDED_FOR", "x.1.1.1"}}, "10.0.0.5"},
  };
  for (const auto& [env, expected] : cases) {
    SCOPED_TRACE(expected);
    for (const std::string& id : root.sessionIds()) fs::remove(root.sessionPath(id));
    expectEmptyReply(fetch("fdx=q2/x0/gambar/pola.png", "", env));
    ASSERT_EQ(root.sessionIds().size(), 1u);
    auto s = root.readSession(root.sessionIds()[0]);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->at("ip_addr").as_string(), expected);
    EXPECT_EQ(s->at("stt").as_int64(), 0);
  }
}

TEST_F(JtresourceProcess, ACachedFileIsServedWhateverItsFolders) {
  // The leading bytes include NULs and the whole is 70010 bytes, so the body must be passed on as
  // bytes with its exact length, not as a C string.
  const std::string bytes = std::string("\x89PNG\r\n\x1a\n\0\0", 10) + std::string(70000, 'p');
  writeFile(cacheFile("pola.png"), bytes);
  std::string id = storeSession(120);
  // The cache is looked up by the last part alone before the path is checked, so a path missing
  // from the set, a bare name and backslash separators all get the cached file.
  for (const char* fdx : {"q2/x0/gambar/pola.png", "zz/yy/xx/pola.png", "pola.png", "other-bank\\q1\\x1\\pola.png"}) {
    SCOPED_TRACE(fdx);
    CgiResult r = fetch(std::string("fdx=") + fdx, id);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.headers["content-type"], "application/octet-stream");
    EXPECT_EQ(r.headers["content-length"], std::to_string(bytes.size()));
    EXPECT_EQ(r.body, bytes);
  }
}

TEST_F(JtresourceProcess, PathsOutsideTheQuestionSetAreNotFound) {
  std::string id = storeSession(120);
  // Besides a wrong content part and a question not in the set, the last three differ from the set
  // only in letter case; the set check rates those a case-only match, which this program still
  // answers with 404.
  for (const char* fdx : {"q2/x0/audio/pola.png", "q1/x0/gambar/pola.png", "pola.png", "Q2/x0/gambar/pola.png",
                          "q2/X0/gambar/pola.png", "q2/x0/Gambar/pola.png"}) {
    SCOPED_TRACE(fdx);
    CgiResult r = fetch(std::string("fdx=") + fdx, id);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.headers.count("content-type"), 0u);
    EXPECT_EQ(r.body, "");
  }
  // Nothing was written to the cache, and since a fetch would end in 500, each 404 came before any
  // fetch.
  EXPECT_TRUE(fs::is_empty(root.webRoot() + "/tmp/jtcache"));
}

TEST_F(JtresourceProcess, NamesThatAreNoFileNamesNeverTouchTheCache) {
  // The question set holds members named "..", "." so that only the name itself is refused.
  writeFile(root.webRoot() + "/tmp/secret", "outside the cache");
  std::string id = storeSession(120);
  // Names that are empty, "." or "..", and a name with a percent-encoded NUL byte in it; each must
  // be refused with nothing read or written.
  for (const char* fdx : {"q7/../x/..", "q7/../x/.", "q7/../x/", "q2/x0/gambar/", "q2/x0/gambar/..",
                          "q2/x0/gambar/pola.png%00.txt"}) {
    SCOPED_TRACE(fdx);
    CgiResult r = fetch(std::string("fdx=") + fdx, id);
    EXPECT_EQ(r.status, 404) << "refused before any cache look-up or fetch";
    EXPECT_EQ(r.body, "");
  }
  EXPECT_TRUE(fs::is_empty(root.webRoot() + "/tmp/jtcache"));
  // The file beside the cache folder keeps its text, so no ".." name reached outside the cache.
  EXPECT_EQ(readFile(root.webRoot() + "/tmp/secret"), "outside the cache");
}

TEST_F(JtresourceProcess, AFailedFetchIsAnInternalError) {
  std::string id = storeSession(110);
  writeFile(cacheFile("pola.png"), "");  // an empty cache file is passed over
  CgiResult r = fetch("fdx=q2/x0/gambar/pola.png", id);
  // The empty cache file is not served as an empty 200; the request goes on to a fetch, which
  // fails.
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.headers.count("content-type"), 0u);
  EXPECT_EQ(r.body, "");
  // The failed fetch leaves the empty cache file as it was.
  EXPECT_EQ(readFile(cacheFile("pola.png")), "");
}
