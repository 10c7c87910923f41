// A question set whose head numbers lie at the ends of their range, through lighttpd, jtproc and
// the simulator: the end time and the save count stop at the ends instead of wrapping, so an exam
// with all the time in the world is not finished (and its result posted) by its first save.
#include "common/encode.h"
#include "tests/support/exam_site.h"
#include "webexec/shared/runtime.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <cstdint>
#include <functional>
#include <limits>

using namespace testsupport;

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int32_t kMaxHop = std::numeric_limits<std::int32_t>::max();

std::string questionSet(const std::string& waktu, const std::string& hop) {
  return R"({"prefix":{"waktu":)" + waktu + R"(,"hop":)" + hop +
         R"(,"j_ujian":1,"nama_mpel":"Uji","stt":0,"fin":0},"infix":{)"
         R"("q1":{"opt":{"sdx":0,"jenis":1},"x1":{"id":2,"hit":0},"x2":{"id":1,"hit":0}},)"
         R"("q2":{"opt":{"sdx":0,"jenis":3},"x1":{"id":5,"hit":0}}}})";
}

class ServerNumbers : public ExamSite {
 protected:
  // Starts P0001's MTK exam with the question set that the simulator is told to send.
  void startExamWith(Browser& browser, const std::string& set) {
    login(browser, "P0001", "ABC123");
    step(browser, "/?mod=exam&mpel=MTK&uid=a");
    ASSERT_TRUE(sim->addFault("mod=C5&kind=word&count=1&word=" + common::getSafeURI(set)));
    ASSERT_EQ(step(browser, "/?mod=exam&mpel=MTK&uid=b").script.back(), "jtwKickStart();");
  }

  boost::json::object prefixOf(const Browser& browser) const {
    return boost::json::parse(std::string(session(browser)->at("soal").as_string())).at("prefix").as_object();
  }
};

TEST_F(ServerNumbers, EndTimesAndSaveCountsAtTheEndsOfTheirRangeNeverWrap) {
  // The programs' clock reads some second between two readings taken around a step; an
  // expected end time is the range it may take. `start` is the reading before the exam step.
  struct Range {
    std::int64_t low;
    std::int64_t high;
  };
  using EndTime = std::function<Range(std::int64_t start, std::int64_t startedBy)>;
  auto fixed = [](std::int64_t value) -> EndTime {
    return [value](std::int64_t, std::int64_t) { return Range{value, value}; };
  };
  auto after = [](std::int64_t seconds) -> EndTime {
    return [seconds](std::int64_t start, std::int64_t startedBy) {
      return Range{start + seconds, startedBy + seconds};
    };
  };
  struct Case {
    std::string name;
    std::function<std::string(std::int64_t start)> waktu;  // as the question set writes it
    std::string hop;
    EndTime tfin;
    bool firstSaveFinishes;
    std::int64_t hopAfterSave;  // looked at only while the exam runs
  } cases[] = {
      {"largest length", [](std::int64_t) { return std::to_string(kMax); }, "0", fixed(kMax), false, 1},
      {"length just past the end", [](std::int64_t start) { return std::to_string(kMax - start + 1); }, "0",
       fixed(kMax), false, 1},
      // The end time lands within 30 s of the end, so the grace added to it does not fit.
      {"end time just before the end", [](std::int64_t start) { return std::to_string(kMax - start - 10); }, "0",
       [](std::int64_t, std::int64_t) { return Range{kMax - 10, kMax}; }, false, 1},
      {"largest save count", [](std::int64_t) { return "600"; }, std::to_string(kMaxHop), after(600), false, kMaxHop},
      {"save count one below its end", [](std::int64_t) { return "600"; }, std::to_string(kMaxHop - 1), after(600),
       false, kMaxHop},
      {"no length", [](std::int64_t) { return "0"; }, "0", after(0), false, 1},
      {"negative length within the grace", [](std::int64_t) { return "-1"; }, "0", after(-1), false, 1},
      // An exam whose time is long over ends at its first save, as any exam past its end does.
      {"smallest length", [](std::int64_t) { return std::to_string(kMin); }, "0", after(kMin), true, 0},
      // Beyond 64 bits the length cannot be read: -1, as for any unreadable head value.
      {"length beyond 64 bits", [](std::int64_t) { return "9223372036854775808"; }, "0", after(-1), false, 1},
      {"save count beyond 32 bits", [](std::int64_t) { return "600"; }, "4294967296", after(600), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Browser browser(server->port());
    const std::size_t postsBefore = recorded("C6").size();
    login(browser, "P0001", "ABC123");
    step(browser, "/?mod=exam&mpel=MTK&uid=a");
    const std::int64_t start = webexec::getTickSec();
    const std::string set = questionSet(c.waktu(start), c.hop);
    ASSERT_TRUE(sim->addFault("mod=C5&kind=word&count=1&word=" + common::getSafeURI(set)));
    ASSERT_EQ(step(browser, "/?mod=exam&mpel=MTK&uid=b").script.back(), "jtwKickStart();");
    const Range expected = c.tfin(start, webexec::getTickSec());
    const std::int64_t tfin = session(browser)->at("tfin").as_int64();
    EXPECT_GE(tfin, expected.low);
    EXPECT_LE(tfin, expected.high);

    const std::int64_t saveStart = webexec::getTickSec();
    PageReply saved = step(browser, "/?mod=save", "postFlag=0&pload=" + ploadField({{"q1", "x2"}}));
    const std::int64_t savedBy = webexec::getTickSec();
    if (c.firstSaveFinishes) {
      EXPECT_EQ(session(browser)->at("stt").as_int64(), 101) << "finished and shown";
      EXPECT_EQ(recorded("C6").size(), postsBefore + 1);
      continue;
    }
    EXPECT_EQ(session(browser)->at("stt").as_int64(), 120) << "still running";
    EXPECT_EQ(recorded("C6").size(), postsBefore) << "no result posted";
    const boost::json::object prefix = prefixOf(browser);
    EXPECT_EQ(prefix.at("hop").as_int64(), c.hopAfterSave);
    // The seconds left, on the page and in the question set: the end time less the save's clock.
    const std::int64_t left = prefix.at("waktu").as_int64();
    EXPECT_GE(tfin - left, saveStart);
    EXPECT_LE(tfin - left, savedBy);
    const std::string rem = std::to_string(left);
    ASSERT_EQ(saved.script.size(), 2u);
    EXPECT_EQ(saved.script[0], "if (vorOvlObj.dtend>(Math.floor(Date.now()/1000)+" + rem +
                                   ")) vorOvlObj.dtend=(Math.floor(Date.now()/1000)+" + rem + ");");

    // A reload shows the exam again with the time left at that moment, and the next save still
    // does not finish it.
    const std::int64_t reloadStart = webexec::getTickSec();
    PageReply reloaded = step(browser, "/?mod=ident");
    EXPECT_EQ(reloaded.script.back(), "jtwKickStart();");
    const std::int64_t shownAt = tfin - prefixOf(browser).at("waktu").as_int64();
    EXPECT_GE(shownAt, reloadStart);
    EXPECT_LE(shownAt, webexec::getTickSec());
    step(browser, "/?mod=save", "postFlag=0&pload=" + ploadField({{"q2", "x1"}}));
    EXPECT_EQ(session(browser)->at("stt").as_int64(), 120);
  }
}

TEST_F(ServerNumbers, AnExamWithTheLargestLengthIsFinishedByTheParticipantWithItsAnswers) {
  Browser browser(server->port());
  startExamWith(browser, questionSet(std::to_string(kMax), std::to_string(kMaxHop)));
  step(browser, "/?mod=save", "postFlag=0&pload=" + ploadField({{"q1", "x2"}}));
  step(browser, "/?mod=save", "postFlag=1&pload=" + ploadField({{"q2", "x1"}}));
  const auto posts = recorded("C6");
  ASSERT_EQ(posts.size(), 1u);
  const auto& payload = posts[0].at("payload").as_object();
  EXPECT_EQ(payload.at("1").at("hit").as_int64(), 1);
  EXPECT_EQ(payload.at("2").at("hit").as_int64(), 5);
  EXPECT_EQ(payload.at("prefix").at("hop").as_int64(), kMaxHop);
  EXPECT_GT(payload.at("prefix").at("waktu").as_int64(), 0) << "the time left, not a wrapped one";
  EXPECT_EQ(posts[0].at("res").as_string(), "1,1,0,0,0,0,1,1,0,0,0,0");
}

}  // namespace
