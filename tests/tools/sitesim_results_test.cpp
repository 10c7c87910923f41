// The simulator's own reading of saves: expected result counts and key-form answers.
#include "tools/sitesim/results.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace {
namespace json = boost::json;

// Rows 1, 2, 3, 4 and an essay in row 1; the option with id 1 is the right one.
json::object questionSet(int jUjian) {
  std::string text = R"({"prefix":{"j_ujian":)" + std::to_string(jUjian) + R"(},"infix":{
    "q1":{"opt":{"sdx":0,"jenis":1},"x0":{"id":0},"x1":{"id":2},"x2":{"id":1}},
    "q2":{"opt":{"sdx":0,"jenis":2},"x1":{"id":1},"x2":{"id":3}},
    "q3":{"opt":{"sdx":0,"jenis":3},"x1":{"id":4},"x2":{"id":5}},
    "q4":{"opt":{"sdx":0,"jenis":4},"x1":{"id":1}},
    "q5":{"opt":{"sdx":2,"jenis":1},"x1":{"id":1}},
    "q6":{"opt":{"sdx":0,"jenis":7},"x1":{"id":1}}}})";
  return json::parse(text).as_object();
}

TEST(ExpectedCounts, ScoredAndUnscoredRows) {
  struct Case {
    int jUjian;
    const char* payload;
    const char* counts;
  };
  const Case cases[] = {
      // Scored: rows 1-2 count id 1 as right; rows 3-4 count any answer.
      {1, R"({"1":{"hit":1},"2":{"hit":3},"3":{"hit":4},"4":{"hit":0},"5":{"hit":1}})", "1,1,0,1,0,0,1,1,0,1,0,0"},
      {1, R"({"1":{"hit":2},"2":{"hit":1}})", "1,0,0,1,1,0,1,0,0,1,0,0"},
      // Unscored: every answer counts in column 1.
      {0, R"({"1":{"hit":2},"2":{"hit":3},"3":{"hit":0},"4":{"hit":1}})", "1,1,0,1,1,0,1,0,0,1,1,0"},
      {1, R"({})", "1,0,0,1,0,0,1,0,0,1,0,0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    EXPECT_EQ(sitesim::expectedCounts(questionSet(c.jUjian), json::parse(c.payload)), c.counts);
  }
  EXPECT_EQ(sitesim::expectedCounts(questionSet(1), json::parse("[1]")), "");
}

TEST(KeyFormAnswers, NumberInTheOptionKey) {
  auto answers = sitesim::keyFormAnswers(questionSet(1), json::parse(R"({"1":{"hit":2},"2":{"hit":9},"3":{"hit":0}})").as_object());
  EXPECT_EQ(answers, (std::map<std::string, std::string>{{"q1", "x2"}}));
}

TEST(DecodeHex, EitherCaseAndRefusals) {
  EXPECT_EQ(sitesim::decodeHex("00ffFE41"), std::string("\x00\xff\xfe" "A", 4));
  EXPECT_EQ(sitesim::decodeHex(""), "");
  EXPECT_FALSE(sitesim::decodeHex("ABC"));
  EXPECT_FALSE(sitesim::decodeHex("0G"));
}

}  // namespace
