// Saturating sums and differences: exact inside the range, the nearer end of the type outside it.
#include "common/saturating.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace common {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(SaturatingTest, SixtyFourBitSumsAndDifferences) {
  // Each row holds a and b with the expected a + b and a − b: the exact value when it fits, the
  // nearer int64 end when it does not.
  struct Case {
    std::int64_t a;
    std::int64_t b;
    std::int64_t sum;
    std::int64_t difference;
  } cases[] = {
      {0, 0, 0, 0},
      {1'700'000'000, 5400, 1'700'005'400, 1'699'994'600},
      {1'700'000'000, kMax, kMax, kMin + 1'700'000'001},
      {1'700'000'000, kMin, kMin + 1'700'000'000, kMax},
      {kMax, 30, kMax, kMax - 30},
      {kMax - 30, 30, kMax, kMax - 60},
      {kMax - 29, 30, kMax, kMax - 59},
      {kMin, -1, kMin, kMin + 1},
      {kMin, 1, kMin + 1, kMin},
      {kMax, kMax, kMax, 0},
      {kMin, kMin, kMin, 0},
      {kMax, kMin, -1, kMax},
      {kMin, kMax, -1, kMin},
      {-1, kMin, kMin, kMax},
      {0, kMin, kMin, kMax},
  };
  // Worked rows: 1'700'000'000 − kMax is 1'700'000'000 − 2^63 + 1, which fits as kMin +
  // 1'700'000'001; -1 − kMin is exactly kMax, while 0 − kMin would be 2^63, one past it, so it
  // gives kMax.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " and " + std::to_string(c.b));
    EXPECT_EQ(saturatingAdd(c.a, c.b), c.sum);
    EXPECT_EQ(saturatingSub(c.a, c.b), c.difference);
  }
}

// The explicit template argument fixes int32_t as the type, so the ends checked are those of 32
// bits.
TEST(SaturatingTest, ThirtyTwoBitCountsStopAtTheirEnds) {
  constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(saturatingAdd<std::int32_t>(kMax32, 1), kMax32);
  EXPECT_EQ(saturatingAdd<std::int32_t>(kMax32 - 1, 1), kMax32);
  EXPECT_EQ(saturatingAdd<std::int32_t>(-1, 1), 0);
  EXPECT_EQ(saturatingAdd<std::int32_t>(kMin32, -1), kMin32);
  EXPECT_EQ(saturatingSub<std::int32_t>(kMin32, 1), kMin32);
  // 0 − kMin32 would be 2^31, one past kMax32.
  EXPECT_EQ(saturatingSub<std::int32_t>(0, kMin32), kMax32);
  // Compiles only if saturatingAdd can run in a constant expression.
  static_assert(saturatingAdd<std::int32_t>(kMax32, kMax32) == kMax32, "usable in constant expressions");
}

}  // namespace
}  // namespace common
