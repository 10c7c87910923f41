// The save step and the finish in-process, on a session and site configuration made by the test:
// what each state does to the session, the result post, the kept result and the count table.
#include "common/envelope.h"
#include "common/keys.h"
#include "common/unsent_results.h"
#include "tests/common/test_http_server.h"
#include "tests/support/web_root.h"
#include "webexec/jtproc/reply.h"
#include "webexec/jtproc/steps.h"
#include "webexec/shared/runtime.h"
#include "webexec/shared/session_store.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <algorithm>
#include <filesystem>

namespace jtproc {
namespace {

using common::testing::TestHttpServer;

// q1 row 1 answered with option id 1 (right in an exam with j_ujian 1), q2 row 2 answered with
// id 2 (wrong), q3 row 3 unanswered, q4 row 4 answered, q5 an essay (sdx 2, not counted), q6 a
// row outside the table (not counted).
constexpr const char* kSoal = R"({
  "prefix": {"tiket": "T-1", "waktu": 600, "stt": 0, "fin": 0, "hop": 2, "j_ujian": 1, "nama_mpel": "IPA"},
  "infix": {
    "q1": {"opt": {"sdx": 0, "jenis": 1}, "a1": {"id": 1, "hit": 1}, "a2": {"id": 2, "hit": 0}},
    "q2": {"opt": {"sdx": 0, "jenis": 2}, "b1": {"id": 1, "hit": 0}, "b2": {"id": 2, "hit": 1}},
    "q3": {"opt": {"sdx": 0, "jenis": 3}, "c1": {"id": 1, "hit": 0}},
    "q4": {"opt": {"sdx": 0, "jenis": 4}, "d1": {"id": 3, "hit": 1}},
    "q5": {"opt": {"sdx": 2, "jenis": 1}, "e1": {"id": 1, "hit": 1}},
    "q6": {"opt": {"sdx": 0, "jenis": 7}, "f1": {"id": 1, "hit": 1}}
  }
})";

// A whole HTTP/1.1 response whose Content-Length matches the body; each TestHttpServer is given a
// list of these, one per expected request.
std::string httpReply(const std::string& status, const std::string& body) {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
         body;
}

class SaveStepTest : public ::testing::Test {
 protected:
  // A session in state `stt` running kSoal until `secondsLeft` from now.
  TP80Cli session(std::int32_t stt, std::int64_t secondsLeft = 300) {
    TP80Cli P80Cli;
    webexec::SessionRecord& record = P80Cli.change();
    record.stt = stt;
    record.id_login = "P0001";
    record.id_pusat = 7;
    record.tiket = "T-1";
    record.soal = boost::json::parse(kSoal);
    // tfin is the end time in getTickSec's seconds; a negative secondsLeft, as in -31, makes a
    // session whose end time has already passed.
    record.tfin = webexec::getTickSec() + secondsLeft;
    // Marks the built record as stored, so that changed() later reports only what the step under
    // test did.
    P80Cli.markStored();
    return P80Cli;
  }

  SiteConfig site(const std::string& srv) { return SiteConfig{{"tuk=TUK", "key=k", "srv=" + srv, "platform=web"}}; }

  std::vector<std::string> unsentFiles() const {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload makes a missing folder give an empty list instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(common::unsentResultFolder(root.webRoot()), error)) {
      names.push_back(entry.path().string());
    }
    return names;
  }

  testsupport::TempWebRoot root;
  webexec::SessionStore store{root.webRoot()};
};

std::int64_t head(const TP80Cli& P80Cli, const char* name) {
  // A number from the question set's prefix, for example its hop or waktu.
  return P80Cli->soal.get()->at("prefix").at(name).to_number<std::int64_t>();
}

TEST_F(SaveStepTest, StatesThatHoldNoRunningExam) {
  const struct {
    std::int32_t stt;
    std::string line;
  } cases[] = {
      {webexec::kSttNew, dialogLine(DialogForm::C, kErrSessionGone)},
      {webexec::kSttLoginShown, dialogLine(DialogForm::C, kErrSessionGone)},
      {webexec::kSttLoggedIn, dialogLine(DialogForm::C, kErrServerReply)},
  };
  // Before an exam runs, the save step only writes one dialog line (session gone, or a server
  // reply error for a logged-in session) and leaves the session unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stt);
    TP80Cli P80Cli = session(c.stt);
    webexec::FieldList form;
    form.add("pload", R"({"q1":"a2"})");
    form.add("postFlag", "0");
    PageLines lines;
    jtProcSave(P80Cli, site("127.0.0.1:1"), store, form, lines);
    EXPECT_EQ(lines.scriptLines, std::vector<std::string>{c.line});
    EXPECT_FALSE(P80Cli.changed());
  }
}

TEST_F(SaveStepTest, AnswersAreStoredAndTheCountDownFollowsTheEndTime) {
  TP80Cli P80Cli = session(webexec::kSttExam, 200);
  webexec::FieldList form;
  // q1 moves from a1 to a2, so their hits swap, and q3 gets c1; nosuch names no question and q2 is
  // given a number.
  form.add("pload", R"({"q1":"a2","q3":"c1","nosuch":"x1","q2":5})");
  form.add("postFlag", "0");
  PageLines lines;
  jtProcSave(P80Cli, site("127.0.0.1:1"), store, form, lines);

  EXPECT_TRUE(P80Cli.changed());
  const boost::json::value& infix = P80Cli->soal.get()->at("infix");
  EXPECT_EQ(infix.at("q1").at("a1").at("hit"), 0);
  EXPECT_EQ(infix.at("q1").at("a2").at("hit"), 1);
  EXPECT_EQ(infix.at("q3").at("c1").at("hit"), 1);
  // The step counts hop up from 2 to 3 and sets waktu to the seconds until tfin, 200 here with 2 s
  // allowed for the clock.
  EXPECT_EQ(head(P80Cli, "hop"), 3);
  EXPECT_NEAR(head(P80Cli, "waktu"), 200, 2);
  EXPECT_EQ(P80Cli->stt, webexec::kSttExam);
  ASSERT_EQ(lines.scriptLines.size(), 2u);
  EXPECT_EQ(lines.scriptLines[1], "jtwContinueUjian();");
}

TEST_F(SaveStepTest, ARequestWithoutAnswersChangesNothing) {
  TP80Cli P80Cli = session(webexec::kSttExam);
  PageLines lines;
  // No pload at all: no answer is stored, no line is written and hop stays at 2.
  jtProcSave(P80Cli, site("127.0.0.1:1"), store, webexec::FieldList{}, lines);
  EXPECT_FALSE(P80Cli.changed());
  EXPECT_TRUE(lines.scriptLines.empty());
  EXPECT_EQ(head(P80Cli, "hop"), 2);
}

// Finishing through the save step: asked for, or the end time passed by the grace time; the
// result goes to the server, or is kept when the server never says "ok".
TEST_F(SaveStepTest, FinishingPostsOrKeepsTheResultAndReturnsToTheSubjects) {
  // A null postFlag sends no form, so that case finishes only because 31 s past the end exceeds
  // the grace time; each reply answers one post, so the last case posts three times and the result
  // is kept.
  const struct {
    const char* name;
    const char* postFlag;
    std::int64_t secondsLeft;
    std::vector<std::string> replies;
    bool kept;
  } cases[] = {
      {"asked, ok", "1", 300, {httpReply("200 OK", "ok")}, false},
      {"time over, ok after a refusal", nullptr, -31, {httpReply("200 OK", "no"), httpReply("200 OK", "ok")}, false},
      {"asked, never ok", "1", 300, {httpReply("500 Error", ""), httpReply("200 OK", "no"), httpReply("404 No", "")}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case finishes ticket T-1 anew: its fate from the case before is forgotten.
    std::filesystem::remove_all(common::unsentResultFolder(root.webRoot()));
    std::filesystem::remove_all(common::resultFateFolder(root.webRoot()));
    TestHttpServer server(c.replies);
    TP80Cli P80Cli = session(webexec::kSttExam, c.secondsLeft);
    webexec::FieldList form;
    if (c.postFlag) {
      form.add("pload", "{}");
      form.add("postFlag", c.postFlag);
    }
    PageLines lines;
    jtProcSave(P80Cli, site(server.hostPort()), store, form, lines);

    // In every case the session goes back to logged in, with its ticket, result list and question
    // set cleared.
    EXPECT_TRUE(P80Cli.changed());
    EXPECT_EQ(P80Cli->stt, webexec::kSttLoggedIn);
    EXPECT_TRUE(P80Cli->tiket.empty());
    EXPECT_TRUE(P80Cli->hasil.empty());
    EXPECT_FALSE(P80Cli->soal.get());
    EXPECT_FALSE(lines.scriptLines.empty());
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), c.replies.size());
    // idx carries id_pusat 7 and param the ticket T-1 that session() set.
    EXPECT_EQ(requests[0].rfind("POST /?mod=save&idx=7&param=T-1&token=", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("&res=1,1,0,1,0,0,1,0,0,1,1,0&uid="), std::string::npos) << requests[0];
    // A result file is kept only in the case where no reply said ok.
    EXPECT_EQ(unsentFiles().size(), c.kept ? 1u : 0u);
  }
}

TEST_F(SaveStepTest, FinishWritesTheCountTableOfTheResultRecord) {
  const struct {
    const char* name;
    std::int32_t stt;
    std::int64_t jUjian;
    std::vector<std::string> hasil;
  } cases[] = {
      // j_ujian 1: in rows 1 and 2 only option id 1 is right.
      {"practice, j_ujian 1", webexec::kSttPractice, 1,
       {"mpel=IPA", "stt=0", "j_ujian=1", "h10=0", "h11=1", "h12=0", "h20=1", "h21=0", "h22=0", "h30=1", "h31=0",
        "h32=0", "h40=0", "h41=1", "h42=0"}},
      // j_ujian 0: any chosen option counts as answered.
      {"practice, j_ujian 0", webexec::kSttPractice, 0,
       {"mpel=IPA", "stt=0", "j_ujian=0", "h10=0", "h11=1", "h12=0", "h20=0", "h21=1", "h22=0", "h30=1", "h31=0",
        "h32=0", "h40=0", "h41=1", "h42=0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TP80Cli P80Cli = session(c.stt);
    P80Cli.change().soal.edit()->at("prefix").as_object()["j_ujian"] = c.jUjian;
    // The j_ujian change is marked stored again, so changed() afterwards shows only what ssdFinish
    // did.
    P80Cli.markStored();
    ssdFinish(P80Cli, site("127.0.0.1:1"), store, 1);
    EXPECT_TRUE(P80Cli.changed());
    EXPECT_EQ(P80Cli->stt, webexec::kSttFinished);
    // hasil is the count table: q2, answered with id 2, lands in h20 under j_ujian 1, where only
    // id 1 is right, but in h21 under j_ujian 0.
    EXPECT_EQ(P80Cli->hasil, c.hasil);
    EXPECT_FALSE(P80Cli->soal.get());
  }
}

TEST_F(SaveStepTest, FinishLeavesASessionWithoutARunningExamAlone) {
  // For states without a running exam ssdFinish changes nothing and keeps the question set.
  for (std::int32_t stt : {webexec::kSttNew, webexec::kSttLoggedIn, webexec::kSttFinished}) {
    SCOPED_TRACE(stt);
    TP80Cli P80Cli = session(stt);
    ssdFinish(P80Cli, site("127.0.0.1:1"), store, 1);
    EXPECT_FALSE(P80Cli.changed());
    EXPECT_EQ(P80Cli->stt, stt);
    EXPECT_TRUE(P80Cli->soal.get());
  }
}

}  // namespace
}  // namespace jtproc
