// Random text: its alphabet and length, and the intended repeat of draws within one millisecond.
#include "common/random.h"

#include <gtest/gtest.h>

#include <set>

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

TEST(RandomStrTest, SameTickGivesTheSameText) {
  std::string uid;
  std::string runId;
  ASSERT_TRUE(withinOneTick([&] {
    runId = getRandomStr(10);
    uid = getRandomStr(8);
  }));
  EXPECT_EQ(uid, runId.substr(0, 8));
}

TEST(RandomStrTest, DifferentTicksGiveDifferentTexts) {
  std::set<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    const auto start = getTickCount();
    while (getTickCount() == start) {
    }
    seen.insert(getRandomStr(8));
  }
  EXPECT_EQ(seen.size(), 5u);
}

TEST(RandomDrawTest, StaysInRangeAndReachesBothEnds) {
  reseedFromTick();
  std::set<int> seen;
  for (int i = 0; i < 20000; ++i) {
    const int value = drawRandom(141);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 141);
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 141u);
}

}  // namespace
}  // namespace common
