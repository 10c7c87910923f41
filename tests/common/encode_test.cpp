// URL-safe encoding and JSON parsing, with the log lines a bad JSON text leaves.
#include "common/encode.h"
#include "tests/support/log_capture.h"

#include <boost/json/serialize.hpp>

namespace common {
namespace {

using SafeJsonTest = testsupport::LogCapture;

// Letters, digits and ~*'!()-._ pass unchanged, a space becomes '+', and every other byte becomes
// %XX in upper case, each UTF-8 byte of é separately, as are NUL and control bytes.
TEST(SafeUriTest, Cases) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"a b", "a+b"},
      {"~*'!()-._", "~*'!()-._"},
      {"AZaz09", "AZaz09"},
      {"a/b", "a%2Fb"},
      {"x=1&y=2?#%+", "x%3D1%26y%3D2%3F%23%25%2B"},
      {"\xC3\xA9", "%C3%A9"},  // é in UTF-8
      {std::string("\0\x7F\xFF", 3), "%00%7F%FF"},
      {"\r\n\t", "%0D%0A%09"},
  };
  for (const auto& [text, encoded] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(getSafeURI(text), encoded);
  }
}

TEST_F(SafeJsonTest, ParsesOneValueKeepingMemberOrder) {
  // A trailing space after the one value is accepted, and serializing back shows members kept in
  // input order (q2 before q1), not sorted.
  const auto document = getSafeJSON(R"({"prefix":{"stt":"120","fin":0},"infix":{"q2":{},"q1":{}}} )");
  ASSERT_TRUE(document.has_value());
  EXPECT_EQ(boost::json::serialize(*document), R"({"prefix":{"stt":"120","fin":0},"infix":{"q2":{},"q1":{}}})");
  EXPECT_TRUE(getSafeJSON("[1,2]").value().is_array());
  EXPECT_EQ(getSafeJSON("\"caf\xC3\xA9\"").value().as_string(), "caf\xC3\xA9");
  EXPECT_EQ(getSafeJSON("42").value().as_int64(), 42);
  // A successful parse writes no log line.
  EXPECT_TRUE(lines().empty());
}

TEST_F(SafeJsonTest, EmptyTextGivesNothingAndNoLine) {
  EXPECT_FALSE(getSafeJSON("").has_value());
  EXPECT_TRUE(lines().empty());
}

// The console profile prefixes both lines with "Quill " and reports an Error rather than an
// Exception; the second line echoes the rejected input in full.
TEST_F(SafeJsonTest, BadTextGivesNothingAndTwoLines) {
  const struct {
    bool console;
    const char* firstLine;
    const char* secondLine;
  } cases[] = {
      {false, "getSafeJSON Exception: ", "Troubled JSON: "},
      {true, "Quill getSafeJSON Error: ", "Quill Troubled JSON: "},
  };
  for (const auto& c : cases) {
    // "ok" and "wait" are not JSON literals, the second text stops mid-object, and "{} x" has text
    // after one whole value, so only a single complete value is accepted.
    for (const std::string text : {"ok", "{\"a\":", "{} x", "wait"}) {
      SCOPED_TRACE(std::string(c.firstLine) + text);
      useProfile(c.console);
      EXPECT_FALSE(getSafeJSON(text).has_value());
      const auto got = lines();
      ASSERT_EQ(got.size(), 2u);
      EXPECT_EQ(got[0].rfind(c.firstLine, 0), 0u) << got[0];
      // Only the lead is fixed, because the rest of the first line is the parser's own message.
      EXPECT_GT(got[0].size(), std::string(c.firstLine).size());  // the parser's message follows
      EXPECT_EQ(got[1], c.secondLine + text);
    }
  }
}

TEST_F(SafeJsonTest, DeepButReasonableNestingParses) {
  // One hundred nested arrays must parse, so any depth limit the parser keeps lies above that.
  const std::string nested = std::string(100, '[') + std::string(100, ']');
  EXPECT_TRUE(getSafeJSON(nested).has_value());
}

}  // namespace
}  // namespace common

// The lone 0xE9 byte is not valid UTF-8, yet parsing keeps it as the same byte instead of refusing
// or replacing it.
TEST(GetSafeJSONBytes, BytesThatAreNotUtf8SurviveARoundTrip) {
  auto parsed = common::getSafeJSON("{\"nama\":\"Caf\xe9\"}");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->at("nama").as_string(), "Caf\xe9");
}
