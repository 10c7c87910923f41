// A participant's whole exam through lighttpd against the site exam server simulator, called the
// way the page calls it (cookies kept): identity, login, exam start, saves, finish, result.
#include "tests/support/exam_site.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

using namespace testsupport;

namespace {

using ExamFlow = ExamSite;

}  // namespace

TEST_F(ExamFlow, AWholeExamIsTakenSavedFinishedAndItsResultArrivesOnce) {
  Browser browser(server->port());
  PageReply ident = step(browser, "/?mod=ident");
  // The site name's "&" is escaped as &amp; both in the title and in vorOvlObj.
  EXPECT_TRUE(ident.hasScript("$(\"#virtui_title\").html(\"Ovela Pelaksana<br />TUK SMA Negeri 1 Contoh &amp; Mitra\");"));
  EXPECT_TRUE(ident.hasScript("vorOvlObj = {tuk:\"TUK SMA Negeri 1 Contoh &amp; Mitra\"};"));
  EXPECT_EQ(ident.script.back(), "jtwLoginShow(true);");

  PageReply form = step(browser, "/?mod=login");
  EXPECT_TRUE(form.script.empty());
  // The login step returns only the six HTML parts of the form, with no script.
  ASSERT_EQ(form.html.size(), 6u);

  PageReply loggedIn = login(browser, "P0001", "ABC123");
  EXPECT_TRUE(loggedIn.hasScript("vorOvlObj.nama = \"Budi Santoso\";"));
  EXPECT_TRUE(loggedIn.hasScript("vorOvlObj.kvalid = \"ABC123\";"));
  EXPECT_EQ(loggedIn.script.back(), "jtwLoginShow(false,function(){jtwMplListShow(true);});");
  EXPECT_TRUE(loggedIn.html.empty());

  // The ticket first, then one "wait", then the question set.
  ASSERT_TRUE(sim->addFault("mod=C5&kind=word&word=wait&count=1"));
  PageReply ticket = step(browser, "/?mod=exam&mpel=MTK&uid=u1");
  ASSERT_EQ(ticket.script.size(), 3u);
  // The retry lines end with a setTimeout that asks for this exam again.
  EXPECT_NE(ticket.script[2].find("setTimeout(function(){getAJAX(\"?mod=exam&mpel=\""), std::string::npos);
  PageReply wait = step(browser, "/?mod=exam&mpel=MTK&uid=u2");
  EXPECT_EQ(wait.script.size(), 3u) << "a wait answers with the retry lines";
  PageReply started = step(browser, "/?mod=exam&mpel=MTK&uid=u3");
  std::optional<std::string> copy = questionSetOfPload(started);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->find("bankdir"), std::string::npos) << "the browser's copy has no bank folder";
  EXPECT_NE(copy->find("\"waktu\" : 5400"), std::string::npos);
  EXPECT_EQ(started.script.back(), "jtwKickStart();");

  // Answers as the page sends them: question key to option key; q2 is changed, q4 left open.
  PageReply saved = step(browser, "/?mod=save", "postFlag=0&pload=" + ploadField({{"q1", "x2"}, {"q2", "x2"}}));
  ASSERT_EQ(saved.script.size(), 2u) << saved.script[0];
  EXPECT_EQ(saved.script[1], "jtwContinueUjian();");
  // q2 is answered x2 and then x1; q3 is answered x1. The finish at postFlag=1 adds q6.
  step(browser, "/?mod=save", "postFlag=0&pload=" + ploadField({{"q2", "x1"}, {"q3", "x1"}}));
  PageReply finished = step(browser, "/?mod=save", "postFlag=1&pload=" + ploadField({{"q6", "x3"}}));
  EXPECT_FALSE(finished.script.empty());

  auto posts = recorded("C6");
  ASSERT_EQ(posts.size(), 1u) << "the result arrives once";
  // The result arrives once, with its counts computed from these answers. The payload's prefix
  // marks the exam started and finished.
  EXPECT_EQ(posts[0].at("res").as_string(), "1,1,0,2,2,0,1,1,0,1,0,0");
  EXPECT_TRUE(posts[0].at("tokenOk").as_bool());
  const auto& payload = posts[0].at("payload").as_object();
  EXPECT_EQ(payload.at("prefix").at("stt").as_int64(), 1);
  EXPECT_EQ(payload.at("prefix").at("fin").as_int64(), 1);
  EXPECT_EQ(payload.at("prefix").at("hop").as_int64(), 3);
  // The expected hit of each question in the posted payload. q4 and q5 were never answered and
  // stay 0.
  const std::pair<const char*, int> hits[] = {{"1", 1}, {"2", 1}, {"3", 2}, {"4", 0}, {"5", 0}, {"6", 1}};
  for (const auto& [question, id] : hits) {
    SCOPED_TRACE(question);
    EXPECT_EQ(payload.at(question).at("hit").as_int64(), id);
  }

  // After the finish the session shows the subject list (stt 101), with the result, the question
  // set and the ticket all emptied.
  auto session = root.readSession(browser.cookie("jtws"));
  ASSERT_TRUE(session);
  EXPECT_EQ(session->at("stt").as_int64(), 101);
  EXPECT_EQ(session->at("hasil").as_string(), "");
  EXPECT_EQ(session->at("soal").as_string(), "");
  EXPECT_EQ(session->at("tiket").as_string(), "");
}
