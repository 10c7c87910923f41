// The shared text routines: whole numbers, hexadecimal both ways, the trims and the case-blind compare.
#include "common/text.h"

#include <gtest/gtest.h>

#include <limits>

namespace common {
namespace {

// Only one leading sign is accepted, with no blanks or exponent. The exact int64 limits parse:
// "9223372036854775807" gives max and "-9223372036854775808" gives min. One past max,
// "9223372036854775808", gives nullopt instead of wrapping.
TEST(Text, WholeNumbers) {
  const struct {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"0", 0},     {"42", 42},          {"+5", 5},           {"-5", -5},
      {"007", 7},   {"", std::nullopt},  {"+", std::nullopt}, {"-", std::nullopt},
      {"+-5", std::nullopt}, {"++5", std::nullopt}, {"--5", std::nullopt}, {"-+5", std::nullopt},
      {" 5", std::nullopt},  {"5 ", std::nullopt},  {"5x", std::nullopt},  {"1e3", std::nullopt},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseWholeNumber(c.text), c.value);
  }
}

TEST(Text, HexadecimalBothWays) {
  // The length 5 is passed explicitly because the leading zero byte would otherwise end the C
  // string at once.
  const std::string bytes("\x00\x7F\x80\xFF\x1a", 5);
  EXPECT_EQ(hexEncode(bytes, HexLetters::Upper), "007F80FF1A");
  EXPECT_EQ(hexEncode(bytes, HexLetters::Lower), "007f80ff1a");
  // Upper and lower case digits may be mixed in one input, and an empty input decodes to an empty
  // string, not nullopt.
  EXPECT_EQ(hexDecode("007f80FF1A"), bytes);
  EXPECT_EQ(hexDecode(""), std::string());
  // An odd length ("0", "abc"), a non-hex digit ("0g") or a blank (" 00") rejects the whole input.
  for (const char* bad : {"0", "0g", "abc", " 00"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(hexDecode(bad), std::nullopt);
  }
}

TEST(Text, EachTrimTakesItsOwnSet) {
  const std::string text = std::string("\x01\x7F \t\r\n", 6) + "a b" + std::string(" \n\x7F\x1F", 4);
  EXPECT_EQ(trimBlanks(" \t\r\na b\n \t"), "a b");
  // The literal is split so the hex escape cannot swallow the 'a', since "\x01a" would read as one
  // escape. trimBlanks leaves 0x01 in place.
  EXPECT_EQ(trimBlanks("\x01" "a\x01"), "\x01" "a\x01");
  // trimControls strips the space and the bytes below 0x20 but keeps 0x7F; only trimControlsAndDel
  // also strips 0x7F.
  EXPECT_EQ(trimControls(" \x01\x1F" "a b\x7F"), "a b\x7F");
  EXPECT_EQ(trimControlsAndDel(text), "a b");
  EXPECT_EQ(trimControlsAndDel(" \x7F "), "");
}

TEST(Text, CaseBlindCompareTouchesOnlyAsciiLetters) {
  EXPECT_TRUE(equalsNoCase("Kvalid", "kVALID"));
  EXPECT_FALSE(equalsNoCase("kvalid", "kvali"));
  EXPECT_FALSE(equalsNoCase("[", "{"));  // 0x5B and 0x7B differ by the case bit but are no letters
  // The second bytes 0x89 and 0xA9 differ only by the case bit 0x20, but they lie above ASCII, so
  // they must still compare unequal.
  EXPECT_FALSE(equalsNoCase("\xC3\x89", "\xC3\xA9"));
  // The prefix is the second argument, and a string shorter than the prefix ("sr" against "srv")
  // gives false.
  EXPECT_TRUE(startsWithNoCase("SRV=1.2.3.4", "srv"));
  EXPECT_FALSE(startsWithNoCase("sr", "srv"));
}

}  // namespace
}  // namespace common
