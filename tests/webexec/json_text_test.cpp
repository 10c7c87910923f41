// JSON string literals: where a literal ends, which ones are left to a full parser, and escapes
// resolved as a JSON parser resolves them.
#include "webexec/shared/json_text.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

namespace webexec {
namespace {

TEST(JsonText, FindsTheClosingQuoteOrRefusesTheLiteral) {
  constexpr std::size_t npos = std::string_view::npos;
  const struct {
    std::string text;  // after the opening quote
    std::size_t end;
  } cases[] = {
      {"\"", 0},
      {"abc\"x", 3},
      {"long enough to pass eight at a time, and then\" more", 45},
      {"esc \\\" quote\"", 12},
      {"\\\\\"", 2},
      {"all \\\\ \\/ \\b \\f \\n \\r \\t \\u00e9 \\u20AC\"", 38},
      {std::string("bytes \xc3\xa9 \xff \x7f\""), 12},
      {"no end", npos},
      {"no end \\\"", npos},
      {"ends in a slash\\", npos},
      {"bad \\x escape\"", npos},
      {"short \\u12\"", npos},
      {"bad hex \\u12g4\"", npos},
      {"surrogate \\ud83d\\ude00\"", npos},
      {"raw tab \t inside\"", npos},
      {std::string("raw nul \0 inside eight\"", 23), npos},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(scanJsonString(c.text, 0), c.end);
  }
  // The same escapes at every place around the sixteen-byte steps of the scan.
  for (std::size_t lead = 0; lead < 40; ++lead) {
    SCOPED_TRACE(lead);
    const std::string pad(lead, 'a');
    for (const std::string escape : {"\\\"", "\\\\", "\\u20ac"}) {
      const std::string text = pad + escape + std::string(20, 'b') + "\"";
      EXPECT_EQ(scanJsonString(text, 0), text.size() - 1);
    }
    for (const std::string bad : {"\\x", "\\udc00", "\t", "\\u12"}) {
      EXPECT_EQ(scanJsonString(pad + bad + std::string(20, 'z') + "\"", 0), npos);
    }
  }
}

// Literals are written as the JSON serializer writes them, and every one, scanned and unescaped,
// gives back the text it was made from.
TEST(JsonText, ResolvesEscapesAsAParserDoes) {
  std::string every;
  for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
  const std::string texts[] = {"", "plain text of some length to cross several words", "\"\\/", every,
                               R"({"q1":{"t":"say \"hi\"","o":["a\\b"]}})", "caf\xc3\xa9 \xe2\x82\xac"};
  for (const std::string& text : texts) {
    const std::string literal = boost::json::serialize(boost::json::string_view(text));
    std::string appended = "x";
    appendJsonString(appended, text);
    EXPECT_EQ(appended, "x" + literal);
    const std::size_t end = scanJsonString(literal, 1);
    ASSERT_EQ(end, literal.size() - 1);
    EXPECT_EQ(unescapeJsonString(std::string_view(literal).substr(1, end - 1)), text);
  }
  EXPECT_EQ(unescapeJsonString(R"(\u00e9\u20ac\u0041\/\b\f)"), "\xc3\xa9\xe2\x82\xac" "A/\b\f");
  // A literal the scanner would refuse is kept as it stands rather than read past its end.
  EXPECT_EQ(unescapeJsonString("a\\"), "a\\");
  EXPECT_EQ(unescapeJsonString("a\\u12"), "a\\u12");
}

}  // namespace
}  // namespace webexec
