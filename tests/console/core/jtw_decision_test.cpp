// The session tick's decision per session file, case by case, and the session file as the CGI
// programs write it read back through the console's shared member names and states.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "common/session_file.h"
#include "console/core/jtw_decision.h"
#include "console/core/jtw_session.h"
#include "webexec/shared/session.h"
#include "webexec/shared/session_codec.h"

namespace console {
namespace {

using Action = SessionFileAction;
namespace session = common::session;

TEST(JtwDecision, IdleFromTheSessionsLifeOn) {
  // A fixed now keeps every case independent of the clock.
  const qint64 now = 1'700'000'000;
  // sessionAge takes now in seconds and the write time in milliseconds. The write time is rounded
  // down to a whole second, also below zero. For example, (now−900)·1000+1 ms lands on second
  // now−900, giving age 900, which is idle. The ms value −1 lands on second −1, so 899 − (−1) =
  // 900. Idle starts at an age of 900.
  const struct {
    const char* what;
    qint64 nowSeconds;
    qint64 writtenMs;
    bool idle;
  } cases[] = {
      {"written 899 s ago", now, (now - 899) * 1000, false},
      {"899.999 s ago is 900 whole seconds", now, (now - 900) * 1000 + 1, true},
      {"898.001 s ago is 899 whole seconds", now, (now - 898) * 1000 - 1, false},
      {"900 s ago", now, (now - 900) * 1000, true},
      {"a day ago", now, (now - 86400) * 1000, true},
      {"in the future", now, (now + 5000) * 1000, false},
      {"1 ms before 1970 is second -1", 899, -1, true},
      {"1 ms after 1970 is second 0", 899, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(common::session::isIdleAge(sessionAge(c.nowSeconds, c.writtenMs)), c.idle);
  }
}

TEST(JtwDecision, EachFileGetsOneAction) {
  // none stands for a file that holds no session, so no state can be read from it.
  const std::optional<qint32> none;
  // 10 s is well inside the active range, and 900 is the first idle age.
  constexpr qint64 active = 10;
  constexpr qint64 idle = 900;
  const struct {
    const char* what;
    qint64 age;
    bool unchanged;
    std::optional<qint32> state;
    bool reachable;
    bool handedOn;
    bool resultLeft;
    bool read;
    // While a file is active, server reachability does not change its action. Once it is idle, an
    // unreachable server makes every case Wait before any other fact counts. An idle running exam
    // is AutoSaved unless it was handed on (Remove) or its result has left (RemoveStale). When
    // both apply, it is Remove.
    Action action;
  } cases[] = {
      // Active files: shown, or left as they are.
      {"active, unchanged since its entry", active, true, session::kSttExam, true, false, false, false, Action::LeaveAlone},
      {"active, changed", active, false, session::kSttExam, true, false, false, true, Action::FillEntry},
      {"active, logged out (state 0 frees its entry)", active, false, session::kSttNew, true, false, false,
       true, Action::FillEntry},
      {"active, no session in it", active, false, none, true, false, false, true, Action::LeaveAlone},
      {"active while the server is down", active, false, session::kSttExam, false, false, false, true, Action::FillEntry},
      {"active, its ticket's result has left", active, false, session::kSttExam, true, false, true, true, Action::FillEntry},
      {"899 s old", 899, false, session::kSttExam, true, false, false, true, Action::FillEntry},
      {"written in the future", -5000, false, session::kSttExam, true, false, false, true, Action::FillEntry},
      // Idle files: a running exam is handed on first, anything else only removed.
      {"idle running exam", idle, false, session::kSttExam, true, false, false, true, Action::AutoSave},
      {"idle running exam, unchanged since its entry", idle, true, session::kSttExam, true, false, false,
       true, Action::AutoSave},
      {"idle running exam handed on already", idle, false, session::kSttExam, true, true, false, true, Action::Remove},
      {"idle running exam, its ticket's result has left", idle, false, session::kSttExam, true, false, true,
       true, Action::RemoveStale},
      {"idle running exam handed on, result has left", idle, false, session::kSttExam, true, true, true,
       true, Action::Remove},
      {"idle practice", idle, false, session::kSttPractice, true, false, false, true, Action::Remove},
      {"idle finished exam", idle, false, session::kSttFinished, true, false, false, true, Action::Remove},
      {"idle logged in", idle, false, session::kSttLoggedIn, true, false, false, true, Action::Remove},
      {"idle, no session in it", idle, false, none, true, false, false, true, Action::Remove},
      // Once an upload of this tick missed the server, idle files wait for the next tick.
      {"idle running exam, server down", idle, false, session::kSttExam, false, false, false, true, Action::Wait},
      {"idle practice, server down", idle, false, session::kSttPractice, false, false, false, true, Action::Wait},
      {"idle, no session, server down", idle, false, none, false, false, false, true, Action::Wait},
      {"idle, handed on, server down", idle, false, session::kSttExam, false, true, false, true, Action::Wait},
      {"idle, result has left, server down", idle, false, session::kSttExam, false, false, true, true, Action::Wait},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A file is read unless it is active and unchanged since its entry. An idle unchanged file is
    // still read, because it may need an AutoSave.
    EXPECT_EQ(needsReading(session::isIdleAge(c.age), c.unchanged), c.read);
    SessionFileFacts facts;
    facts.ageSeconds = c.age;
    facts.unchangedSinceEntry = c.unchanged;
    facts.state = c.state;
    facts.serverReachable = c.reachable;
    facts.handedOn = c.handedOn;
    facts.resultLeft = c.resultLeft;
    EXPECT_EQ(decideSessionFile(facts), c.action);
  }
}

TEST(JtwSession, ReadsWhatTheCgiProgramsWrite) {
  webexec::SessionRecord record;
  record.id_login = "P0001";
  record.id_pusat = 12;
  record.id_peserta = 1001;
  record.ip_addr = "10.0.0.5";
  record.nama = "Budi";
  record.stt = webexec::kSttExam;
  record.tiket = "12/MTK/7";
  record.soal = boost::json::parse(R"({"prefix":{"stt":0}})");
  // The record goes through the CGI programs' encoder and is parsed back, so the object has
  // exactly the member names and types of a session file.
  const boost::json::object stored = boost::json::parse(webexec::encodeSessionJson(record)).as_object();

  // The third argument is the file time in milliseconds; 5000 is read back from fileTime.
  const TJTWSlot entry = slotOfSession("id", stored, 5000);
  EXPECT_EQ(entry.key, "id");
  EXPECT_EQ(entry.id_login, "P0001");
  EXPECT_EQ(entry.id_pusat, 12);
  EXPECT_EQ(entry.id_peserta, 1001);
  EXPECT_EQ(entry.ip_addr, "10.0.0.5");
  EXPECT_EQ(entry.nama, "Budi");
  EXPECT_EQ(entry.stt, session::kSttExam);
  EXPECT_EQ(entry.fileTime.toMSecsSinceEpoch(), 5000);
  EXPECT_EQ(sessionText(stored, session::kTiket), "12/MTK/7");
  // The question set is compared after parsing, so spacing or member order in the stored text does
  // not matter.
  EXPECT_EQ(boost::json::parse(sessionText(stored, session::kSoal)), *record.soal.get());

  // A member missing or of another type fails the reading; the lenient form gives empty text.
  boost::json::object broken = stored;
  // nama goes missing and stt becomes a string. Either change alone breaks the strict reading,
  // while the lenient reader still returns the other members.
  broken.erase(session::kNama);
  broken[session::kStt] = "running";
  EXPECT_ANY_THROW(slotOfSession("id", broken, 0));
  EXPECT_ANY_THROW(sessionNumber(broken, session::kStt));
  EXPECT_EQ(sessionTextOrEmpty(broken, session::kNama), "");
  EXPECT_EQ(sessionTextOrEmpty(broken, session::kIdLogin), "P0001");
}

}  // namespace
}  // namespace console
