// The check that the writers of line-based files run on every value: what counts as a control
// character (the bytes, and the UTF-8 forms of C1, U+2028 and U+2029), the length, the cleaning of
// a display name and the printable form used in messages.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/line_value.h"

namespace common {
namespace {

using namespace std::string_literals;

TEST(LineValue, ControlCharactersAnywhereAndOverlongValuesAreFaults) {
  struct Case {
    std::string value;
    std::optional<LineValueFault> fault;
  };
  const auto control = LineValueFault::ControlCharacter;
  const Case cases[] = {
      {"", std::nullopt},
      {"TUK SMA Negeri 1 Contoh & Mitra", std::nullopt},
      {"Sekolah \xC3\xA9l\xC3\xA8ve \xE2\x80\x93 \xF0\x9F\x8E\x93", std::nullopt},  // é è – and an emoji
      {std::string(40, 'x'), std::nullopt},  // exactly the limit
      {std::string(41, 'x'), LineValueFault::TooLong},
      {"a\rb", control},
      {"a\nb", control},
      {"a\r\nsrv=10.6.6.6:1", control},
      {"\r\n", control},
      {"a\0b"s, control},
      {"a\x01", control},
      {"\x1F", control},
      {"\x1B[2J", control},  // ESC
      {"a\tb", control},
      {"a\x7F", control},         // DEL
      {"a\xC2\x85" "b", control},  // NEL, U+0085
      {"\xC2\x80", control},      // U+0080
      {"\xC2\x9F", control},      // U+009F
      {"a\xE2\x80\xA8" "b", control},  // U+2028
      {"a\xE2\x80\xA9" "b", control},  // U+2029
      {"\xC2\xA0", std::nullopt},      // U+00A0, a no-break space, is text
      {"\xE2\x80\xA7", std::nullopt},  // U+2027
      {std::string(41, 'x') + "\n", control},  // the line break is named before the length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(printable(c.value));
    EXPECT_EQ(lineValueFault(c.value, 40), c.fault);
  }
  EXPECT_EQ(lineValueFault("a\tb", 40, true), std::nullopt);
  EXPECT_EQ(lineValueFault("a\t\nb", 40, true), control);
}

TEST(LineValue, ADisplayNameLosesItsControlCharactersToBlanks) {
  EXPECT_EQ(withoutControls("TUK R3\r\nsrv=10.6.6.6:1"), "TUK R3  srv=10.6.6.6:1");
  EXPECT_EQ(withoutControls("a\0b\x7F" "c\xC2\x85" "d\xE2\x80\xA8" "e\xC3\xA9"s), "a b c d e\xC3\xA9");
  EXPECT_EQ(withoutControls("plain"), "plain");
  EXPECT_EQ(lineValueFault(withoutControls("\x01\x02\r\n\t\xC2\x9F"), 100), std::nullopt);
}

TEST(LineValue, PrintableFormShowsControlsAndCutsLongValues) {
  EXPECT_EQ(printable("k\r\nsrv=1\t\0\x7F" "\xC2\x85\xE2\x80\xA9\xC3\xA9"s), "k\\r\\nsrv=1\\t\\x00\\x7F\\u0085\\u2029\xC3\xA9");
  EXPECT_EQ(printable(std::string(64, 'a')), std::string(64, 'a'));
  EXPECT_EQ(printable(std::string(65, 'a')), std::string(64, 'a') + "...");
}

TEST(LineValue, TheErrorNamesTheFileAndTheValue) {
  try {
    checkLineValue("ident.cache", "tuk_key", "k\nsrv=x", 100);
    FAIL() << "not refused";
  } catch (const LineValueError& refused) {
    EXPECT_EQ(refused.file(), "ident.cache");
    EXPECT_EQ(refused.name(), "tuk_key");
    EXPECT_EQ(refused.fault(), LineValueFault::ControlCharacter);
    EXPECT_STREQ(refused.what(), "tuk_key for ident.cache holds a line break or another control character");
  }
  EXPECT_NO_THROW(checkLineValue("ident.cache", "tuk_key", "k", 100));
}

}  // namespace
}  // namespace common
