// jtproc run as a CGI process: routing on `mod`, the page reply frame, the session cookie and
// the session file's life (creation, lookup by cookie, expiry, address change, logout).
#include "common/text.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/web_root.h"
#include "webexec/shared/runtime.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

using namespace testsupport;

namespace {

class JtprocProcess : public ::testing::Test {
 protected:
  void SetUp() override { root.writeIdentCache("TUK Satu", "sitekey", "127.0.0.1:1", "web"); }

  CgiResult call(const std::string& query, const std::string& cookie = std::string(),
                 const std::string& address = "10.0.0.5") {
    CgiCall c;
    c.query = query;
    c.cookie = cookie;
    c.remoteAddr = address;
    return root.runCgi("jtproc.cgi", c);
  }

  // A stored session in a given state, with its file time moved by `ageSeconds` into the past.
  std::string storeSession(int stt, long ageSeconds, const std::string& address = "10.0.0.5") {
    std::string id = root.storeSession(stt, std::string(), address);
    setAge(id, ageSeconds);
    return id;
  }

  void setAge(const std::string& id, long ageSeconds) {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - ageSeconds;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, root.sessionPath(id).c_str(), times, 0);
  }

  TempWebRoot root;
};

const std::string kLogoutBody =
    "6\rvorOvlObj.id_login = \"\";\rvorOvlObj.kvalid = \"\";\rvorOvlObj.nama = \"\";\r"
    "vorOvlObj.mpel = null;\rvorOvlObj.sdata = null;\rjtwLoginShow(true);";
const std::string k4203 =
    "1\rjtwDialogShow(1,\"[4203] Sumberdaya yang dicari tidak dapat ditemukan\","
    "[{btn:\"batal\",act:\"jtwMplShow(false);\"}],true);";

}  // namespace

TEST_F(JtprocProcess, LogoutClearsTheSessionButKeepsItsIdAndValidationCode) {
  std::string id = storeSession(101, 5);
  CgiResult r = call("mod=logout", "jtws=" + id);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.headers["content-type"], "application/octet-stream");
  EXPECT_EQ(r.body, kLogoutBody);
  EXPECT_EQ(jtwsCookie(r), id);
  EXPECT_NE(r.headers["set-cookie"].find("Expires="), std::string::npos);
  auto s = root.readSession(id);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->at("stt").as_int64(), 0);
  EXPECT_EQ(s->at("id_pusat").as_int64(), -1);
  EXPECT_EQ(s->at("id_peserta").as_int64(), -1);
  EXPECT_EQ(s->at("id_login").as_string(), "");
  EXPECT_EQ(s->at("nama").as_string(), "");
  EXPECT_EQ(s->at("mpel").as_string(), "");
  EXPECT_EQ(s->at("kdata").as_string(), "kode");
}

TEST_F(JtprocProcess, UnknownStepsGetTheNotFoundDialog) {
  for (const char* query : {"mod=Ident", "mod=", "mod=nothing", "MOD=xyz"}) {
    SCOPED_TRACE(query);
    CgiResult r = call(query);
    EXPECT_EQ(r.body, k4203);
    EXPECT_EQ(jtwsCookie(r).size(), 36u);
  }
  // The field name is found in any letter case; the value must be lower case.
  EXPECT_EQ(call("MoD=logout").body, kLogoutBody);
}

TEST_F(JtprocProcess, WithoutModNothingHappens) {
  CgiResult r = call("x=1");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "");
  EXPECT_EQ(r.headers.count("set-cookie"), 0u);
  EXPECT_TRUE(root.sessionIds().empty());
}

TEST_F(JtprocProcess, FirstRequestMakesASessionThatTheCookieFindsAgain) {
  CgiResult first = call("mod=xyz");
  std::string id = jtwsCookie(first);
  ASSERT_TRUE(common::isGuidText(id));
  auto s = root.readSession(id);
  ASSERT_TRUE(s) << "a new session's file exists at once";
  EXPECT_EQ(s->at("id_sess").as_string(), "");
  EXPECT_EQ(s->at("stt").as_int64(), 0);
  EXPECT_EQ(s->at("id_pusat").as_int64(), -1);
  EXPECT_EQ(s->at("ip_addr").as_string(), "10.0.0.5");

  std::string upper = id;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  CgiResult again = call("mod=xyz", "JTWS=" + upper);
  EXPECT_EQ(jtwsCookie(again), id) << "an upper-case cookie finds the lower-case session";
  EXPECT_EQ(root.sessionIds().size(), 1u);
}

TEST_F(JtprocProcess, UnusableCookiesStartANewSession) {
  std::string stored = storeSession(101, 5);
  for (const std::string& cookie : {"jtws={" + stored + "}", "jtws=" + stored.substr(1), std::string("jtws="),
                                    "jtws=" + webexec::getGUIDStr()}) {
    SCOPED_TRACE(cookie);
    std::string id = jtwsCookie(call("mod=xyz", cookie));
    EXPECT_TRUE(common::isGuidText(id));
    EXPECT_NE(id, stored);
    EXPECT_NE("jtws=" + id, cookie) << "a cookie whose file is missing is not reused";
  }
  const std::string madeUp = webexec::getGUIDStr();
  call("mod=xyz", "jtws=" + madeUp);
  EXPECT_FALSE(std::filesystem::exists(root.sessionPath(madeUp) + ".lock")) << "a made-up id leaves nothing behind";
}

TEST_F(JtprocProcess, SessionsExpireAfterNineHundredSecondsEitherWay) {
  struct Case {
    long age;
    bool kept;
  } cases[] = {{900, true}, {901, false}, {-901, false}, {-900, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age);
    std::string id, got;
    // Exactly 900 s is a second-sharp boundary: redo a case whose call crossed a second.
    for (int attempt = 0; attempt < 5; ++attempt) {
      std::time_t before = std::time(nullptr);
      id = storeSession(101, c.age);
      got = jtwsCookie(call("mod=xyz", "jtws=" + id));
      if (std::time(nullptr) == before) break;
    }
    EXPECT_EQ(got == id, c.kept);
    EXPECT_EQ(std::filesystem::exists(root.sessionPath(id)), c.kept);
    if (c.kept) {
      struct stat info {};
      stat(root.sessionPath(id).c_str(), &info);
      EXPECT_LE(std::labs(std::time(nullptr) - info.st_mtim.tv_sec), 2) << "loading touches the file";
    }
  }
}

TEST_F(JtprocProcess, ANewClientAddressIsWrittenBack) {
  std::string id = storeSession(101, 5, "10.0.0.5");
  call("mod=xyz", "jtws=" + id, "10.0.0.9");
  EXPECT_EQ(root.readSession(id)->at("ip_addr").as_string(), "10.0.0.9");
  EXPECT_EQ(root.readSession(id)->at("nama").as_string(), "Ani") << "nothing else changes";
}

// A step after which the session would be stored exactly as it stands writes no new file, but
// the file is still touched; a real change after it is written as before.
TEST_F(JtprocProcess, AStepThatChangesNothingLeavesTheFileInPlace) {
  std::string id = storeSession(101, 5);
  call("mod=logout", "jtws=" + id);
  struct stat first {};
  ASSERT_EQ(stat(root.sessionPath(id).c_str(), &first), 0);
  const std::string bytes = readFile(root.sessionPath(id));
  setAge(id, 60);

  call("mod=logout", "jtws=" + id);
  struct stat second {};
  ASSERT_EQ(stat(root.sessionPath(id).c_str(), &second), 0);
  EXPECT_EQ(second.st_ino, first.st_ino) << "no new file";
  EXPECT_EQ(readFile(root.sessionPath(id)), bytes);
  EXPECT_LE(std::labs(std::time(nullptr) - second.st_mtim.tv_sec), 2) << "loading touches the file";

  call("mod=logout", "jtws=" + id, "10.0.0.9");  // the address changes while logout clears it again
  EXPECT_EQ(readFile(root.sessionPath(id)), bytes);
  call("mod=xyz", "jtws=" + id, "10.0.0.9");
  EXPECT_EQ(root.readSession(id)->at("ip_addr").as_string(), "10.0.0.9");
}

TEST_F(JtprocProcess, BrokenSessionFilesAreReplaced) {
  std::string id = storeSession(101, 5);
  writeFile(root.sessionPath(id), "not an envelope");
  std::string got = jtwsCookie(call("mod=xyz", "jtws=" + id));
  EXPECT_NE(got, id);
  EXPECT_FALSE(std::filesystem::exists(root.sessionPath(id)));
}

TEST_F(JtprocProcess, WithoutSiteConfigurationTheStepStillRunsWithoutASession) {
  root.removeIdentCache();
  CgiResult r = call("mod=logout");
  EXPECT_EQ(r.body, kLogoutBody);
  EXPECT_EQ(jtwsCookie(r), "");
  EXPECT_NE(r.headers["set-cookie"].find("jtws="), std::string::npos) << "the cookie goes out, empty";
  EXPECT_TRUE(root.sessionIds().empty());
}
