// jtproc run as a CGI process: routing on `mod`, the page reply frame, the session cookie and
// the session file's life (creation, lookup by cookie, expiry, address change, logout), with the
// media relay where the life rule is shared.
#include "common/text.h"
#include "common/unsent_results.h"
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

// A logout during a running exam first sets the exam aside with its answers as a session file of
// its own, idle at once for the console's next tick, and marks its ticket's end; a practice is
// only cleared. When the exam cannot be set aside, nothing changes and the page restarts.
TEST_F(JtprocProcess, LogoutSetsARunningExamAsideFirst) {
  const std::string soal = R"({"prefix":{"tiket":"T1","waktu":60},"infix":{"q1":{"opt":{"sdx":0},"x1":{"id":1,"hit":1}}}})";
  const long long tfin = std::time(nullptr) + 60;

  const std::string practice = root.storeSession(110, soal, "10.0.0.5", tfin);
  EXPECT_EQ(call("mod=logout", "jtws=" + practice).body, kLogoutBody);
  EXPECT_EQ(root.sessionIds().size(), 1u) << "a practice is not set aside";
  EXPECT_FALSE(common::examEndOf(root.webRoot(), "T1"));

  // The folder of the end marks cannot be made: the exam stays, the logout does not happen.
  const std::string exam = root.storeSession(120, soal, "10.0.0.5", tfin);
  writeFile(common::resultFateFolder(root.webRoot()), "in the way");
  EXPECT_EQ(call("mod=logout", "jtws=" + exam).body,
            "1\rjtwDialogShow(1,\"[3121] Tidak dapat melakukan validasi sesi ujian\",[{btn:\"batal\",act:\"jtwRestart();\"}],true);");
  EXPECT_EQ(root.readSession(exam)->at("stt").as_int64(), 120);
  EXPECT_EQ(root.sessionIds().size(), 2u);

  std::filesystem::remove(common::resultFateFolder(root.webRoot()));
  EXPECT_EQ(call("mod=logout", "jtws=" + exam).body, kLogoutBody);
  EXPECT_EQ(root.readSession(exam)->at("stt").as_int64(), 0);
  std::vector<std::string> aside;
  for (const std::string& id : root.sessionIds())
    if (id != exam && id != practice) aside.push_back(id);
  ASSERT_EQ(aside.size(), 1u);
  const auto copy = root.readSession(aside[0]);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->at("stt").as_int64(), 120);
  EXPECT_EQ(copy->at("tiket").as_string(), "T1");
  EXPECT_EQ(copy->at("soal").as_string(), soal);
  EXPECT_EQ(copy->at("id_login").as_string(), "P0001");
  struct stat info {};
  ASSERT_EQ(stat(root.sessionPath(aside[0]).c_str(), &info), 0);
  EXPECT_GE(std::time(nullptr) - info.st_mtim.tv_sec, 900) << "idle from the start";
  EXPECT_EQ(common::examEndOf(root.webRoot(), "T1"), tfin);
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

// A session lives 900 s from its last use, as the console's tick counts it; a file stamped in the
// future (a clock set back) goes on and is touched to now.
TEST_F(JtprocProcess, SessionsLiveNineHundredSecondsAndFutureStampsGoOn) {
  struct Case {
    long age;
    bool kept;
  } cases[] = {{899, true}, {900, false}, {901, false}, {-901, true}, {-86400, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age);
    std::string id, got;
    // 899 and 900 s are second-sharp boundaries: redo a case whose call crossed a second.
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

// An idle session holding a running exam whose answers have not left is never removed by a
// request, neither by jtproc nor by the media relay: the request begins a new session and leaves
// the file, untouched, for the console. Once the ticket's result has left, it is over like others.
TEST_F(JtprocProcess, AnIdleRunningExamIsLeftForTheConsole) {
  struct Case {
    const char* what;
    const char* program;
    int stt;
    bool resultPosted;
    bool kept;
  } cases[] = {
      {"running exam, jtproc", "jtproc.cgi", 120, false, true},
      {"running exam, media relay", "jtresource.cgi", 120, false, true},
      {"running exam whose result was posted", "jtproc.cgi", 120, true, false},
      {"practice", "jtproc.cgi", 110, false, false},
      {"finished", "jtresource.cgi", 130, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(common::resultFateFolder(root.webRoot()));
    if (c.resultPosted) {
      ASSERT_TRUE(common::storeResultFate(root.webRoot(), "T1", common::ResultFate::Posted));
    }
    const std::string id = storeSession(c.stt, 1000);
    writeFile(root.sessionPath(id) + ".lock", "");
    const std::string before = readFile(root.sessionPath(id));
    CgiCall request;
    request.query = std::string(c.program) == "jtproc.cgi" ? "mod=ident" : "fdx=q2/x0/gambar/pola.png";
    request.cookie = "jtws=" + id;
    const CgiResult result = root.runCgi(c.program, request);
    EXPECT_EQ(result.exitCode, 0);
    if (std::string(c.program) == "jtproc.cgi") {
      EXPECT_NE(jtwsCookie(result), id) << "a new session begins";
    }
    EXPECT_EQ(std::filesystem::exists(root.sessionPath(id)), c.kept);
    if (!c.kept) continue;
    EXPECT_EQ(readFile(root.sessionPath(id)), before);
    struct stat info {};
    ASSERT_EQ(stat(root.sessionPath(id).c_str(), &info), 0);
    EXPECT_GE(std::time(nullptr) - info.st_mtim.tv_sec, 1000) << "not touched: it stays idle for the console";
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
