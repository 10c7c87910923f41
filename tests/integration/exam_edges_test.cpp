// The exam steps' edge cases against the simulator: the end-time grace, saves without both
// fields, odd server words, a result post that never gets through, practice and resume.
#include "common/encode.h"
#include "common/keys.h"
#include "common/unsent_results.h"
#include "tests/support/exam_site.h"
#include "tests/support/files.h"
#include "webexec/shared/runtime.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <filesystem>

using namespace testsupport;

namespace {

class ExamEdges : public ExamSite {
 protected:
  // Logs P0001 in and starts the MTK exam; the session is then in state 120.
  void startExam(Browser& browser) {
    // Login comes first. The first exam request fetches only the ticket. The second, with a new
    // uid, gets the question set, whose reply ends with jtwKickStart().
    login(browser, "P0001", "ABC123");
    step(browser, "/?mod=exam&mpel=MTK&uid=a");
    PageReply started = step(browser, "/?mod=exam&mpel=MTK&uid=b");
    ASSERT_EQ(started.script.back(), "jtwKickStart();");
  }

  // Moves the end of the running exam to `secondsAgo` before now.
  void endExamAgo(Browser& browser, std::int64_t secondsAgo) {
    // The session is read, tfin is set against the programs' own tick clock, and it is written
    // back under the browser's jtws cookie. The next request then sees the moved end time.
    auto s = session(browser);
    (*s)["tfin"] = webexec::getTickSec() - secondsAgo;
    root.writeSession(browser.cookie("jtws"), *s);
  }

  std::int64_t hitOf(Browser& browser, const std::string& question, const std::string& option) {
    // The question set is kept in the session as a JSON text, so it is parsed again here. A
    // missing question or option makes at() throw, which fails the test.
    auto soal = boost::json::parse(std::string(session(browser)->at("soal").as_string()));
    return soal.at("infix").at(question).at(option).at("hit").as_int64();
  }
};

// The shown result carries "Benar: -1" instead of real counts when the result post did not get
// through.
bool hasMinusOneCounts(const PageReply& reply) {
  for (const auto& line : reply.script) {
    if (line.find("Benar: -1") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

TEST_F(ExamEdges, ASaveWithinTheGraceStoresAndOneAtItsEndFinishesWithoutTheAnswers) {
  // A case whose two requests straddle a second boundary is run again. Such an attempt has
  // already finished its exam and posted its result, so only the posts of the attempt that
  // counts are looked at.
  for (int attempt = 0; attempt < 3; ++attempt) {
    Browser browser(server->port());
    startExam(browser);
    // Earlier attempts have already posted. Only posts beyond this count belong to the current
    // attempt.
    const std::size_t postsBefore = recorded("C6").size();
    // The programs' clock turns at the half second (getTickSec rounds), so the crossing is told
    // by that clock, not by time().
    const std::int64_t before = webexec::getTickSec();
    // 29 s past the end is still inside the grace: the reply caps dtend at now-29 and the answer
    // is stored. At 30 s, below, the save finishes the exam instead.
    endExamAgo(browser, 29);
    PageReply inGrace = step(browser, "/?mod=save", "postFlag=0&pload=" + ploadField({{"q1", "x2"}}));
    // If the tick second changed between the two readings, the 29 may have counted as 30. The
    // attempt is dropped and run again with a fresh browser.
    if (webexec::getTickSec() != before) continue;
    ASSERT_EQ(inGrace.script.size(), 2u);
    EXPECT_EQ(inGrace.script[0],
              "if (vorOvlObj.dtend>(Math.floor(Date.now()/1000)+-29)) vorOvlObj.dtend=(Math.floor(Date.now()/1000)+-29);");
    EXPECT_EQ(hitOf(browser, "q1", "x2"), 1);

    endExamAgo(browser, 30);
    // This save arrives at the end of the grace. It finishes the exam (stt 101) and posts once.
    // The post carries q1 from the earlier save but not q2 from this request.
    PageReply over = step(browser, "/?mod=save", "postFlag=0&pload=" + ploadField({{"q2", "x1"}}));
    EXPECT_EQ(session(browser)->at("stt").as_int64(), 101) << "finished and shown";
    EXPECT_FALSE(over.script.empty());
    auto posts = recorded("C6");
    ASSERT_EQ(posts.size(), postsBefore + 1);
    EXPECT_EQ(posts.back().at("payload").at("1").at("hit").as_int64(), 1) << "answers saved before are sent";
    EXPECT_EQ(posts.back().at("payload").at("2").at("hit").as_int64(), 0) << "the late request's answers are not";
    return;
  }
  // Reached only when all three attempts hit a second boundary.
  FAIL() << "every attempt crossed a second boundary";
}

TEST_F(ExamEdges, ASaveNeedsBothFields) {
  Browser browser(server->port());
  startExam(browser);
  // Each form lacks one of postFlag and pload. The reply is empty, nothing is stored, and the exam
  // stays in state 120. Even the postFlag=1 form posts nothing.
  for (const std::string& form : {"pload=" + ploadField({{"q1", "x2"}}), std::string("postFlag=1")}) {
    SCOPED_TRACE(form);
    PageReply reply = step(browser, "/?mod=save", form);
    EXPECT_TRUE(reply.script.empty());
    EXPECT_EQ(hitOf(browser, "q1", "x2"), 0);
    EXPECT_EQ(session(browser)->at("stt").as_int64(), 120);
  }
  EXPECT_TRUE(recorded("C6").empty());
}

TEST_F(ExamEdges, SavesOutsideARunningExamGetTheRestartDialog) {
  Browser browser(server->port());
  step(browser, "/?mod=ident");
  // Only the first 24 characters are compared: the dialog call and its bracketed code. Without a
  // login the code is [2202]. After login but with no running exam it is [1002].
  EXPECT_EQ(step(browser, "/?mod=save", "postFlag=0&pload=%7B%7D").script[0].substr(0, 24), "jtwDialogShow(1,\"[2202] ");
  login(browser, "P0001", "ABC123");
  PageReply loggedIn = step(browser, "/?mod=save", "postFlag=0&pload=%7B%7D");
  ASSERT_EQ(loggedIn.script.size(), 1u);
  EXPECT_EQ(loggedIn.script[0],
            "jtwDialogShow(1,\"[1002] Tidak dapat mengenali protokol server\",[{btn:\"batal\",act:\"jtwRestart();\"}],true);");
}

TEST_F(ExamEdges, TicketRepliesThatAreNotTicketsAreAskedAgainOrRefused) {
  Browser browser(server->port());
  login(browser, "P0001", "ABC123");
  // A word of another request counts as a failed try; the next try gets the ticket.
  ASSERT_TRUE(sim->addFault("mod=C4&kind=word&word=nodata&count=1"));
  EXPECT_EQ(step(browser, "/?mod=exam&mpel=MTK&uid=a").script.size(), 3u);
  EXPECT_EQ(recorded("C4").size(), 2u);
  EXPECT_FALSE(session(browser)->at("tiket").as_string().empty());

  Browser other(server->port());
  login(other, "P0001", "ABC123");
  // "REG-" followed by blanks only: the retry lines, then the restart dialog, and no ticket.
  ASSERT_TRUE(sim->addFault("mod=C4&kind=word&word=REG-%20%20&count=1"));
  PageReply blank = step(other, "/?mod=exam&mpel=MTK&uid=b");
  ASSERT_EQ(blank.script.size(), 4u);
  EXPECT_EQ(blank.script[3].substr(0, 24), "jtwDialogShow(1,\"[1001] ");
  EXPECT_EQ(session(other)->at("tiket").as_string(), "");
}

TEST_F(ExamEdges, QuestionSetRefusalsClearTheTicketAndACapitalWaitIsAQuestionSet) {
  Browser browser(server->port());
  login(browser, "P0001", "ABC123");
  step(browser, "/?mod=exam&mpel=MTK&uid=a");
  // A corpbank word for the question set shows [3002] and clears the ticket. The start at uid=c
  // must therefore request a new ticket, which makes C4 two.
  ASSERT_TRUE(sim->addFault("mod=C5&kind=word&word=corpbank&count=1"));
  PageReply refused = step(browser, "/?mod=exam&mpel=MTK&uid=b");
  ASSERT_EQ(refused.script.size(), 1u);
  EXPECT_EQ(refused.script[0],
            "jtwDialogShow(1,\"[3002] Data bank soal korup\",[{btn:\"batal\",act:\"jtwMplShow(false);\"}],true);");
  EXPECT_EQ(session(browser)->at("tiket").as_string(), "");
  step(browser, "/?mod=exam&mpel=MTK&uid=c");
  EXPECT_EQ(recorded("C4").size(), 2u) << "after a refusal the next start asks for a ticket again";

  // Only the lower-case "wait" is a wait. "Wait" is taken as a question set: the reply's first
  // line is the pload value the test expects for an empty set, and the exam runs.
  ASSERT_TRUE(sim->addFault("mod=C5&kind=word&word=Wait&count=1"));
  PageReply odd = step(browser, "/?mod=exam&mpel=MTK&uid=d");
  EXPECT_EQ(odd.script[0], "vorOvlObj.pload = \"d41d8cd98f00b204e9800998ecf8427e\";") << "an empty question set";
  EXPECT_EQ(session(browser)->at("stt").as_int64(), 120);
}

TEST_F(ExamEdges, AResultPostThatNeverGetsThroughIsKeptOnDisk) {
  Browser browser(server->port());
  startExam(browser);
  // Three 503 replies mean three recorded C6 tries. The page shows -1 counts, yet the kept file,
  // read back with the session file key, holds the real counts and the answers.
  ASSERT_TRUE(sim->addFault("mod=C6&kind=status&code=503&count=3"));
  PageReply finished = step(browser, "/?mod=save", "postFlag=1&pload=" + ploadField({{"q1", "x2"}}));
  EXPECT_TRUE(hasMinusOneCounts(finished));
  EXPECT_EQ(recorded("C6").size(), 3u);
  EXPECT_EQ(session(browser)->at("stt").as_int64(), 101);

  std::vector<std::filesystem::path> kept;
  for (const auto& entry : std::filesystem::directory_iterator(common::unsentResultFolder(root.webRoot()))) {
    kept.push_back(entry.path());
  }
  ASSERT_EQ(kept.size(), 1u);
  common::UnsentResult result;
  ASSERT_TRUE(common::readUnsentResult(readFile(kept[0]), common::loadEnvelopeKeys(root.webRoot()).sessionFileKey,
                                       result));
  EXPECT_EQ(result.idPusat, 12);
  EXPECT_EQ(result.res, "1,1,0,2,0,0,1,0,0,1,0,0") << "the real counts";
  EXPECT_EQ(result.idLogin, "P0001");
  EXPECT_NE(result.payload.find("\"1\" : { \"hit\" : 1 }"), std::string::npos);
}

TEST_F(ExamEdges, APracticePostsNothing) {
  Browser browser(server->port());
  login(browser, "P0001", "ABC123");
  // A practice puts the session in state 110. A second practice request is refused with [3213].
  // Finishing a practice posts nothing and returns the session to 101.
  PageReply practice = step(browser, "/?mod=practice");
  ASSERT_EQ(practice.script.size(), 3u);
  EXPECT_TRUE(questionSetOfPload(practice));
  EXPECT_EQ(practice.script[2], "jtwLoadingShow(false,function(){jtwKickStart();});");
  EXPECT_EQ(session(browser)->at("stt").as_int64(), 110);
  EXPECT_EQ(step(browser, "/?mod=practice").script[0].substr(0, 24), "jtwDialogShow(1,\"[3213] ");
  PageReply finished = step(browser, "/?mod=save", "postFlag=1&pload=%7B%7D");
  EXPECT_FALSE(finished.script.empty());
  EXPECT_TRUE(recorded("C6").empty());
  EXPECT_EQ(session(browser)->at("stt").as_int64(), 101);
}

TEST_F(ExamEdges, APracticeFileThatCannotBeReadStartsNothing) {
  Browser browser(server->port());
  login(browser, "P0001", "ABC123");
  // A practice file that does not begin as JSON is refused with [3002], and the session stays at
  // 101.
  writeFile(root.webRoot() + "/resdx01.bin", "zz{\"prefix\":{}}");
  PageReply reply = step(browser, "/?mod=practice");
  ASSERT_EQ(reply.script.size(), 1u);
  EXPECT_EQ(reply.script[0].substr(0, 24), "jtwDialogShow(1,\"[3002] ");
  EXPECT_EQ(session(browser)->at("stt").as_int64(), 101);
}

TEST_F(ExamEdges, ResumeNeedsTheServersProof) {
  Browser browser(server->port());
  login(browser, "P0002", "XYZ789");
  // P0002's login leaves a resume ticket. A resume moves it into tiket, empties rsm_tiket and
  // starts the exam (stt 120). Asking again resends the same lines.
  std::string ticket(session(browser)->at("rsm_tiket").as_string());
  PageReply resumed = step(browser, "/?mod=resume");
  ASSERT_EQ(resumed.script.size(), 5u);
  EXPECT_TRUE(questionSetOfPload(resumed));
  EXPECT_EQ(resumed.script[4], "jtwLoginShow(false,function(){jtwKickStart();});");
  auto s = session(browser);
  EXPECT_EQ(s->at("stt").as_int64(), 120);
  EXPECT_EQ(s->at("tiket").as_string(), ticket);
  EXPECT_EQ(s->at("rsm_tiket").as_string(), "");
  EXPECT_EQ(step(browser, "/?mod=resume").script, resumed.script) << "resending a running exam";

  Browser other(server->port());
  login(other, "P0002", "XYZ789");
  // With C7 answering "wait", the page is told to retry by itself. A word that is not the expected
  // proof gives [1002], leaves the session at 101 and empties rsm_pair.
  ASSERT_TRUE(sim->addFault("mod=C7&kind=word&word=wait&count=1"));
  EXPECT_EQ(step(other, "/?mod=resume").script, std::vector<std::string>{"jtwAutoResume(true);"});
  ASSERT_TRUE(sim->addFault("mod=C7&kind=word&word=DEADBEEF&count=1"));
  PageReply wrong = step(other, "/?mod=resume");
  ASSERT_EQ(wrong.script.size(), 1u);
  EXPECT_EQ(wrong.script[0].substr(0, 24), "jtwDialogShow(1,\"[1002] ");
  EXPECT_EQ(session(other)->at("stt").as_int64(), 101);
  EXPECT_EQ(session(other)->at("rsm_pair").as_string(), "");
}

TEST_F(ExamEdges, AQuestionSetWithNotesAndNumbersAsTextIsCountedLikeTheOtherRoutinesReadIt) {
  // Non-object members in a question and numbers written as texts pass through every step.
  const std::string set = common::getSafeURI(
      R"({"prefix":{"waktu":600,"j_ujian":1,"nama_mpel":"Uji","stt":0,"fin":0,"hop":0},"infix":{)"
      R"("q1":{"opt":{"sdx":"0","jenis":"1"},"ket":"catatan","x0":{"id":1,"hit":0},)"
      R"("x1":{"id":"2","hit":0},"x2":{"id":"1","hit":0}},)"
      R"("q2":{"opt":{"sdx":0,"jenis":3},"ket":"lain","x1":{"id":5,"hit":"0"}}}})");
  Browser browser(server->port());
  login(browser, "P0001", "ABC123");
  step(browser, "/?mod=exam&mpel=MTK&uid=a");
  // The set is given as the simulator's C5 answer. It contains "ket" texts beside the options, and
  // ids and hits written as texts. The exam must still start, finish and post counts for the one
  // answer, q1 x2.
  ASSERT_TRUE(sim->addFault("mod=C5&kind=word&count=1&word=" + set));
  ASSERT_EQ(step(browser, "/?mod=exam&mpel=MTK&uid=b").script.back(), "jtwKickStart();");
  step(browser, "/?mod=save", "postFlag=1&pload=" + ploadField({{"q1", "x2"}}));
  auto posts = recorded("C6");
  ASSERT_EQ(posts.size(), 1u) << "the exam finished and its result was posted";
  EXPECT_EQ(posts[0].at("res").as_string(), "1,1,0,0,0,0,1,0,0,0,0,0");
  EXPECT_EQ(session(browser)->at("stt").as_int64(), 101);
}
