// Random text: its alphabet and length, fresh texts for draws within one millisecond and in a
// forked process, and the envelope's shift drawn from the same generator.
#include "common/random.h"

#include "common/base64.h"
#include "common/envelope.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <vector>

namespace common {
namespace {

TEST(RandomStrTest, LengthAndAlphabet) {
  for (const int length : {-5, 0, 1, 8, 10, 200}) {
    SCOPED_TRACE(length);
    const std::string text = getRandomStr(length);
    EXPECT_EQ(text.size(), static_cast<std::size_t>(std::max(length, 0)));
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
              std::string::npos);
  }
}

// Runs `draw` until one run starts and ends within the same millisecond; false if none did.
template <typename Draw>
bool withinOneTick(Draw draw) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const auto before = getTickCount();
    draw();
    if (getTickCount() == before) return true;
  }
  return false;
}

TEST(RandomStrTest, DrawsWithinOneMillisecondDiffer) {
  std::set<std::string> uids;
  std::string runId;
  ASSERT_TRUE(withinOneTick([&] {
    uids.clear();
    runId = getRandomStr(10);
    for (int i = 0; i < 20; ++i) uids.insert(getRandomStr(8));
  }));
  EXPECT_EQ(uids.size(), 20u);
  EXPECT_EQ(uids.count(runId.substr(0, 8)), 0u) << "a uid is no piece of the log run id";
}

// What getRandomStr(8) gives in a child made by fork() now; empty when no child could be made.
std::string uidOfForkedChild() {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    const std::string uid = getRandomStr(8);
    const bool written = ::write(pipeEnds[1], uid.data(), uid.size()) == static_cast<ssize_t>(uid.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  std::string uid;
  char buffer[16];
  ssize_t got;
  while (child > 0 && (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
    uid.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeEnds[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return uid;
}

TEST(RandomStrTest, AForkedProcessDrawsItsOwnTexts) {
  // The parent's generator is seeded before the children are made: a child that went on with
  // the parent's sequence would give the parent's next text, and each other's.
  getRandomStr(8);
  std::set<std::string> uids;
  for (int i = 0; i < 4; ++i) {
    const std::string uid = uidOfForkedChild();
    ASSERT_EQ(uid.size(), 8u);
    uids.insert(uid);
  }
  uids.insert(getRandomStr(8));
  EXPECT_EQ(uids.size(), 5u);
}

TEST(RandomDrawTest, StaysInRangeAndReachesBothEnds) {
  std::set<int> seen;
  for (int i = 0; i < 20000; ++i) {
    const int value = drawRandom(141);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 141);
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 141u);
  EXPECT_EQ(drawRandom(0), 0);
  EXPECT_EQ(drawRandom(-3), 0);
}

TEST(RandomDrawTest, EnvelopesSealedWithinOneMillisecondTakeDifferentShifts) {
  std::set<std::string> shifts;
  ASSERT_TRUE(withinOneTick([&] {
    shifts.clear();
    for (int i = 0; i < 30; ++i) {
      std::string sealed;
      ASSERT_TRUE(getStrTranscode("data", "key", true, sealed));
      shifts.insert(base64Decode(sealed).substr(20, 2));
    }
  }));
  EXPECT_GT(shifts.size(), 1u);
}

}  // namespace
}  // namespace common
