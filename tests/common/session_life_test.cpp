// The rule of a session file's life that the CGI programs and the console's tick both apply, and
// the end time a set-aside exam's ticket keeps.
#include "common/session_file.h"
#include "common/unsent_results.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace common {
namespace {

using session::Life;

TEST(SessionLife, FollowsAgeStateAndWhetherTheAnswersLeft) {
  const std::optional<std::int32_t> none;
  const struct {
    const char* what;
    std::int64_t age;
    std::optional<std::int32_t> state;
    bool handedOn;
    Life life;
  } cases[] = {
      {"running exam just written", 0, session::kSttExam, false, Life::Live},
      {"running exam 899 s old", 899, session::kSttExam, false, Life::Live},
      {"running exam 900 s old", 900, session::kSttExam, false, Life::HandOn},
      {"running exam a day old", 86400, session::kSttExam, false, Life::HandOn},
      {"running exam whose answers left", 900, session::kSttExam, true, Life::Over},
      {"practice 900 s old", 900, session::kSttPractice, false, Life::Over},
      {"finished 900 s old", 900, session::kSttFinished, false, Life::Over},
      {"logged in 900 s old", 900, session::kSttLoggedIn, false, Life::Over},
      {"new 900 s old", 900, session::kSttNew, false, Life::Over},
      {"no session in it, 900 s old", 900, none, false, Life::Over},
      {"no session in it, 899 s old", 899, none, false, Life::Live},
      // A clock set back leaves files stamped in the future: sessions go on.
      {"running exam 1 s in the future", -1, session::kSttExam, false, Life::Live},
      {"logged in 901 s in the future", -901, session::kSttLoggedIn, false, Life::Live},
      {"running exam a day in the future", -86400, session::kSttExam, false, Life::Live},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(session::lifeOf(c.age, c.state, c.handedOn), c.life);
    EXPECT_EQ(session::isIdleAge(c.age), c.life != Life::Live);
  }
}

TEST(ExamEnd, AStoredEndIsReadBackAndOnlyEverMovesEarlier) {
  testsupport::TempFolder root;
  const std::string webRoot = root.path().string();
  EXPECT_FALSE(examEndOf(webRoot, "12/MTK/1"));

  ASSERT_TRUE(storeExamEnd(webRoot, "12/MTK/1", 1'700'000'900));
  EXPECT_EQ(examEndOf(webRoot, "12/MTK/1"), 1'700'000'900);
  ASSERT_TRUE(storeExamEnd(webRoot, "12/MTK/1", 1'700'005'000));
  EXPECT_EQ(examEndOf(webRoot, "12/MTK/1"), 1'700'000'900) << "a later end does not replace an earlier one";
  ASSERT_TRUE(storeExamEnd(webRoot, "12/MTK/1", 1'700'000'100));
  EXPECT_EQ(examEndOf(webRoot, "12/MTK/1"), 1'700'000'100);
  EXPECT_FALSE(examEndOf(webRoot, "12/MTK/2")) << "each ticket has its own";
  // The end is no fate: the ticket's result has not left.
  EXPECT_EQ(resultFateOf(webRoot, "12/MTK/1"), ResultFate::None);

  // A fate folder that cannot be made: not stored, and said so.
  testsupport::TempFolder blocked;
  testsupport::writeFile(blocked.path().string() + "/tmp", "a file where the folder belongs");
  EXPECT_FALSE(storeExamEnd(blocked.path().string(), "12/MTK/1", 5));
  EXPECT_FALSE(examEndOf(blocked.path().string(), "12/MTK/1"));
}

}  // namespace
}  // namespace common
