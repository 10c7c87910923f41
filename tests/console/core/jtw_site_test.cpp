// Confirmed answers on their way to the site exam server through the real site: lighttpd with the
// CGI programs, the session tick, and the simulator in its fault modes. A running exam that
// outlives its 900 s, leaves its session by a logout or a login, or is finished in another
// session: its answers reach the server once, and its end time never moves later.
#include <QDir>

#include <boost/json.hpp>

#include <ctime>
#include <filesystem>

#include "tests/console/core/jtw_fixture.h"
#include "tests/support/exam_site.h"
#include "tests/support/files.h"
#include "tests/support/participant.h"

namespace jtwtest {
namespace {

namespace fs = std::filesystem;
using testsupport::Browser;
using testsupport::PageReply;
using testsupport::pageLogin;
using testsupport::pageStep;
using testsupport::ploadField;

class JtwSite : public JtwTest {
 protected:
  void SetUp() override {
    JtwTest::SetUp();
    if (HasFatalFailure()) return;
    m_root->writeIdentCache(testsupport::kSampleSiteName, testsupport::kSampleSiteKey, s_sim->hostPort(), "dorvik");
    m_server = std::make_unique<testsupport::LighttpdServer>(*m_root);
    ASSERT_TRUE(m_server->started()) << testsupport::readFile(m_server->logFile());
  }

  int port() const { return m_server->port(); }

  // P0001's MTK exam started in `browser`, q1 answered x2 and the save confirmed; the session id.
  std::string startAnswered(Browser& browser) {
    testsupport::ParticipantRun run;
    EXPECT_TRUE(testsupport::startExam(browser, "P0001", "ABC123", "MTK", run)) << run.error;
    const PageReply saved = pageStep(browser, "/?mod=save", "postFlag=0&pload=" + ploadField({{"q1", "x2"}}));
    EXPECT_EQ(saved.script.empty() ? "" : saved.script.back(), "jtwContinueUjian();");
    return browser.cookie("jtws");
  }

  json::object stored(const std::string& id) const {
    std::optional<json::object> session = m_root->readSession(id);
    EXPECT_TRUE(session) << "no session " << id;
    return session.value_or(json::object());
  }
  static json::value soalOf(const json::object& session) {
    const std::string text(session.at("soal").as_string());
    return text.empty() ? json::value() : json::parse(text);
  }
  static std::int64_t hitOf(const json::object& session, const char* question, const char* option) {
    return soalOf(session).at("infix").at(question).at(option).at("hit").to_number<std::int64_t>();
  }
  bool exists(const std::string& id) const { return fs::exists(m_root->sessionPath(id)); }

  // As if most of the exam's time had passed since its last save: it now ends in `seconds`.
  std::int64_t endIn(const std::string& id, std::int64_t seconds) {
    json::object session = stored(id);
    const std::int64_t end = static_cast<std::int64_t>(std::time(nullptr)) + seconds;
    session["tfin"] = end;
    m_root->writeSession(id, session);
    return end;
  }

  // The auto-saves that the simulator took ("ok").
  static json::array takenAutoSaves() {
    json::array taken;
    for (const json::value& save : requests("C2"))
      if (save.at("status").as_int64() == 200 && save.at("reply").as_string() == "ok") taken.push_back(save);
    return taken;
  }

  // Removes every session file, so that a case of a table starts on an empty session folder.
  void clearSessions() const {
    for (const std::string& id : m_root->sessionIds()) fs::remove(m_root->sessionPath(id));
  }

  std::unique_ptr<testsupport::LighttpdServer> m_server;
};

// An idle running exam that the server cannot take yet survives a reload and a media request of
// its page, with the console ticking all along or not running at all, and is uploaded once the
// server is back.
TEST_F(JtwSite, AnIdleRunningExamOutlivesItsRequestsUntilTheServerTakesItOnce) {
  for (const bool consoleRuns : {true, false}) {
    SCOPED_TRACE(consoleRuns ? "the console ticks while the server is down" : "the console does not run");
    ASSERT_EQ(testsupport::httpRequest(s_sim->port(), "POST", "/_sim/reset").status, 200);
    Browser browser(port());
    const std::string id = startAnswered(browser);
    setAge(m_root->sessionPath(id), 1000);
    if (consoleRuns) {
      fault("mod=save&kind=status&code=500&count=3");
      tick();
      EXPECT_EQ(requests("C2").size(), 3u);
      ASSERT_TRUE(exists(id)) << "the tick waits for the server";
    }

    // The page reloads and asks for a picture with the session's cookie.
    const PageReply reload = pageStep(browser, "/?mod=ident");
    EXPECT_NE(browser.cookie("jtws"), id) << "the reload begins a new session";
    EXPECT_TRUE(reload.hasScript("jtwLoginShow(true);"));
    const testsupport::HttpResult media =
        testsupport::httpRequest(port(), "GET", "/resource/q2/x0/gambar/pola.png", {{"Cookie", "jtws=" + id}});
    EXPECT_EQ(media.status, 200);
    EXPECT_EQ(media.body, "");
    ASSERT_TRUE(exists(id)) << "a request left the running exam's file for the console";
    EXPECT_EQ(hitOf(stored(id), "q1", "x2"), 1);

    if (!consoleRuns) {  // the console starts
      m_jtw = std::make_unique<console::TjtwMod>(m_kmod);
      m_jtw->tmrJTW.stop();
    }
    tick();
    tick();
    const json::array taken = takenAutoSaves();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].at("payload").at("1").at("hit").as_int64(), 2) << "q1 answered x2, in key form";
    EXPECT_FALSE(exists(id));

    // The participant is offered the exam with its answers at the next login.
    Browser again(port());
    EXPECT_TRUE(pageLogin(again, "P0001", "ABC123").hasScript("jtwAutoResume(true);"));
  }
}

// A logout, or another participant's login, sets the running exam aside idle at once: the next
// tick uploads it. Coming back to the ticket, through the resume offer or by starting the subject
// again, never ends later than the exam would have.
TEST_F(JtwSite, AnExamThatLeavesItsSessionIsUploadedAtOnceAndKeepsItsEnd) {
  for (const bool byLogout : {true, false}) {
    SCOPED_TRACE(byLogout ? "logout" : "another participant's login");
    ASSERT_EQ(testsupport::httpRequest(s_sim->port(), "POST", "/_sim/reset").status, 200);
    clearSessions();
    Browser browser(port());
    const std::string id = startAnswered(browser);
    const std::string ticket(stored(id).at("tiket").as_string());
    const std::int64_t end = endIn(id, 100);

    if (byLogout) {
      EXPECT_EQ(pageStep(browser, "/?mod=logout").script.back(), "jtwLoginShow(true);");
    } else {
      EXPECT_FALSE(pageLogin(browser, "P0002", "XYZ789").script.empty());
    }
    const json::object left = stored(id);
    EXPECT_EQ(left.at("stt").as_int64(), byLogout ? 0 : 101);
    EXPECT_TRUE(left.at("tiket").as_string().empty());
    EXPECT_TRUE(left.at("soal").as_string().empty());

    tick();  // no time passes: the set-aside exam is idle from the start
    const json::array taken = takenAutoSaves();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].at("query").at("param").as_string(), ticket);
    EXPECT_EQ(taken[0].at("payload").at("1").at("hit").as_int64(), 2);
    EXPECT_EQ(m_root->sessionIds().size(), 1u) << "the set-aside file is gone after the upload";

    // P0001 comes back on this page and takes the offer: the answers, and no later end.
    EXPECT_TRUE(pageLogin(browser, "P0001", "ABC123").hasScript("jtwAutoResume(true);"));
    EXPECT_EQ(pageStep(browser, "/?mod=resume").script.back(), "jtwLoginShow(false,function(){jtwKickStart();});");
    const json::object resumed = stored(browser.cookie("jtws"));
    EXPECT_EQ(resumed.at("stt").as_int64(), 120);
    EXPECT_EQ(hitOf(resumed, "q1", "x2"), 1);
    EXPECT_LE(resumed.at("tfin").as_int64(), end);
    EXPECT_LE(soalOf(resumed).at("prefix").at("waktu").to_number<std::int64_t>(), 100) << "the page counts down from the kept end";

    // Starting the subject afresh in another session ends no later either.
    Browser other(port());
    pageLogin(other, "P0001", "ABC123");
    pageStep(other, "/?mod=exam&mpel=MTK&uid=a");
    const PageReply fresh = pageStep(other, "/?mod=exam&mpel=MTK&uid=b");
    ASSERT_FALSE(fresh.script.empty());
    EXPECT_EQ(fresh.script.back(), "jtwKickStart();");
    const json::object restarted = stored(other.cookie("jtws"));
    EXPECT_EQ(restarted.at("tiket").as_string(), ticket);
    EXPECT_LE(restarted.at("tfin").as_int64(), end);
    EXPECT_LE(soalOf(restarted).at("prefix").at("waktu").to_number<std::int64_t>(), 100);
  }
}

// The participant logging in again during the exam keeps it running with its answers and its
// end: choosing the subject again restarts the page, which takes the exam up, and the finish
// hands the answers on.
TEST_F(JtwSite, TheParticipantsSecondLoginKeepsTheExamRunning) {
  Browser browser(port());
  const std::string id = startAnswered(browser);
  const std::int64_t end = endIn(id, 100);

  EXPECT_TRUE(pageLogin(browser, "P0001", "ABC123").hasScript("jtwLoginShow(false,function(){jtwMplListShow(true);});"));
  EXPECT_EQ(browser.cookie("jtws"), id);
  EXPECT_EQ(stored(id).at("stt").as_int64(), 120);
  const PageReply exam = pageStep(browser, "/?mod=exam&mpel=MTK&uid=c");
  EXPECT_TRUE(exam.hasScript("jtwRestart();"));
  EXPECT_TRUE(exam.scriptStartingWith("vorOvlObj.pload").empty()) << "no question set starts afresh";
  EXPECT_EQ(pageStep(browser, "/?mod=ident").script.back(), "jtwKickStart();");
  const json::object running = stored(id);
  EXPECT_EQ(running.at("tfin").as_int64(), end);
  EXPECT_EQ(hitOf(running, "q1", "x2"), 1);
  EXPECT_EQ(requests("C5").size(), 1u) << "the question set is not fetched again";

  pageStep(browser, "/?mod=save", "postFlag=1&pload=" + ploadField({{"q2", "x1"}}));
  const json::array results = requests("C6");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].at("payload").at("1").at("hit").as_int64(), 1) << "q1's answer x2 (id 1) in the result";
  EXPECT_EQ(m_root->sessionIds().size(), 1u) << "nothing was set aside";
}

// The exam finished in a second session: the first session, gone idle, is stale. The tick
// removes it without an upload, so that the finished exam is not offered for resuming.
TEST_F(JtwSite, AnExamFinishedInAnotherSessionIsNotAutoSavedFromTheFirst) {
  Browser first(port());
  const std::string id = startAnswered(first);
  Browser second(port());
  testsupport::ParticipantRun run;
  ASSERT_TRUE(testsupport::startExam(second, "P0001", "ABC123", "MTK", run)) << run.error;
  pageStep(second, "/?mod=save", "postFlag=1&pload=" + ploadField({{"q1", "x1"}}));
  ASSERT_EQ(requests("C6").size(), 1u);
  EXPECT_EQ(requests("C6")[0].at("query").at("param").as_string(), stored(id).at("tiket").as_string());

  setAge(m_root->sessionPath(id), 1000);
  tick();
  EXPECT_TRUE(requests("C2").empty());
  EXPECT_FALSE(exists(id));
  EXPECT_TRUE(logged("Quill AutoSave skipped for " + id));
  Browser third(port());
  EXPECT_FALSE(pageLogin(third, "P0001", "ABC123").hasScript("jtwAutoResume(true);"));
}

}  // namespace
}  // namespace jtwtest
