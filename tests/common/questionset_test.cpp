// Question-set routines on a small fixture: the browser's copy, head values, answer marks and
// the save payload in both forms, with their log lines on failure.
#include "common/questionset.h"

#include "tests/support/log_capture.h"

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// q1: answerable (sdx 0) with x0, a direct hash, a deep hash and two marked options.
// q2: sdx 2, never marked or reported. q3: x0 marked, an option with hit 2. "z": one-character key.
constexpr const char* kFixture = R"({
  "prefix": {"ver": 3, "tiket": "T-77", "waktu": 3600, "stt": "1", "fin": 0, "hop": 2, "j_ujian": 1,
             "nama_mpel": "Matematika", "bankdir": "bank/01", "rot": 1, "lulus": 70, "extra": "keep",
             "big": 5000000000},
  "infix": {
    "q1": {"opt": {"mplprop": "m", "sdx": 0, "c": 4, "jenis": 1, "path": "p/1"},
           "x0": {"id": 90, "hit": 0, "txt": {"hash": "h0", "src": "a.png"}},
           "a1": {"id": 11, "hit": 0, "txt": {"src": "b.png", "hash": "h1"}, "hash": "direct",
                  "deep": {"inner": {"hash": "deep"}}},
           "a2": {"id": 12, "hit": 1, "txt": {"hash": "h2"}},
           "a3": {"id": 13, "hit": 1, "txt": {}}},
    "q2": {"opt": {"sdx": 2, "jenis": 2}, "b1": {"id": 21, "hit": 1, "txt": {"hash": "k1"}}},
    "q3": {"opt": {"sdx": 0, "jenis": 3}, "x0": {"id": 99, "hit": 1}, "x12": {"id": 31, "hit": 2},
           "x7": {"id": 32, "hit": 0}},
    "z": {"opt": {"sdx": 0, "jenis": 4}, "a5": {"id": 55, "hit": 1}}
  }
})";

// boost::json::parse throws on text that is not JSON, so a broken literal stops the test at once.
boost::json::value parse(std::string_view text) { return boost::json::parse(text); }

// boost::json::object keeps members in insertion order, which lets the tests check the order of
// keys the routines write; a value that is not an object throws.
std::vector<std::string> keysOf(const boost::json::value& object) {
  std::vector<std::string> keys;
  for (const auto& member : object.as_object()) keys.emplace_back(member.key());
  return keys;
}

// SetUp parses a fresh copy of kFixture for each test, so the marks and heads one test changes
// never reach another; question and hitOf use at(), which throws on a missing key.
class QuestionSetTest : public testsupport::LogCapture {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    soal = parse(kFixture);
  }

  const boost::json::value& question(std::string_view key) const { return soal.at("infix").at(key); }
  std::int64_t hitOf(std::string_view key, std::string_view option) const {
    return question(key).at(option).at("hit").as_int64();
  }

  boost::json::value soal;
};

// --- clearSoal ---------------------------------------------------------------------------------

TEST_F(QuestionSetTest, ClearSoalKeepsWhatTheBrowserNeedsInDocumentOrder) {
  // clearSoal takes the stored text and returns the browser's copy as text, or an empty string
  // after logging a line.
  const std::string copy = common::clearSoal(kFixture);
  ASSERT_FALSE(copy.empty());
  const auto cleared = parse(copy);
  EXPECT_TRUE(lines().empty());

  // Of the prefix only waktu, nama_mpel, extra and big survive, in their source order; each opt is
  // cut down to its sdx.
  EXPECT_EQ(keysOf(cleared.at("prefix")), (std::vector<std::string>{"waktu", "nama_mpel", "extra", "big"}));
  EXPECT_EQ(keysOf(cleared.at("infix")), (std::vector<std::string>{"q1", "q2", "q3", "z"}));
  EXPECT_EQ(cleared.at("infix").at("q1").at("opt"), parse(R"({"sdx": 0})"));
  EXPECT_EQ(cleared.at("infix").at("q2").at("opt"), parse(R"({"sdx": 2})"));

  // sdx 0: ids and one-level content hashes go, x0 included; a direct or deeper hash stays.
  const auto& q1 = cleared.at("infix").at("q1");
  EXPECT_EQ(keysOf(q1), (std::vector<std::string>{"opt", "x0", "a1", "a2", "a3"}));
  EXPECT_EQ(q1.at("x0"), parse(R"({"hit": 0, "txt": {"src": "a.png"}})"));
  EXPECT_EQ(q1.at("a1"), parse(R"({"hit": 0, "txt": {"src": "b.png"}, "hash": "direct",
                                   "deep": {"inner": {"hash": "deep"}}})"));
  EXPECT_EQ(keysOf(q1.at("a1")), (std::vector<std::string>{"hit", "txt", "hash", "deep"}));
  // a2 and a3 end up alike: a2 loses its hash, and a3 had none to lose.
  EXPECT_EQ(q1.at("a2"), parse(R"({"hit": 1, "txt": {}})"));
  EXPECT_EQ(q1.at("a3"), parse(R"({"hit": 1, "txt": {}})"));

  // sdx 2: the options keep their ids and hashes.
  EXPECT_EQ(cleared.at("infix").at("q2").at("b1"), parse(R"({"id": 21, "hit": 1, "txt": {"hash": "k1"}})"));
}

// clearParsedSoal works on an already parsed set, gives the same text as clearSoal on the source
// and leaves its argument equal to the copy taken before.
TEST_F(QuestionSetTest, ClearParsedSoalLeavesTheStoredQuestionSetAsItIs) {
  const boost::json::value stored = parse(kFixture);
  const boost::json::value before = stored;
  EXPECT_EQ(common::clearParsedSoal(stored), common::clearSoal(kFixture));
  EXPECT_EQ(stored, before);
}

// The output uses two-space indents, " : " after each name, CR LF between lines and no final line
// break; arrays put one element per line, an empty object stays "{}", escapes are kept, and stt is
// removed from the prefix.
TEST_F(QuestionSetTest, ClearSoalWritesTheMultiLineForm) {
  const std::string copy = common::clearSoal(R"({"prefix":{"waktu":60,"stt":1},"infix":{"q1":{"opt":{"sdx":0},
      "a1":{"hit":0,"t":"x\"y"}}}, "list": [1, "two"], "none": {}})");
  EXPECT_EQ(copy,
            "{\r\n"
            "  \"prefix\" : {\r\n"
            "    \"waktu\" : 60\r\n"
            "  },\r\n"
            "  \"infix\" : {\r\n"
            "    \"q1\" : {\r\n"
            "      \"opt\" : {\r\n"
            "        \"sdx\" : 0\r\n"
            "      },\r\n"
            "      \"a1\" : {\r\n"
            "        \"hit\" : 0,\r\n"
            "        \"t\" : \"x\\\"y\"\r\n"
            "      }\r\n"
            "    }\r\n"
            "  },\r\n"
            "  \"list\" : [\r\n"
            "    1,\r\n"
            "    \"two\"\r\n"
            "  ],\r\n"
            "  \"none\" : {}\r\n"
            "}");
}

// Each text lacks something clearSoal needs: an infix, a prefix, a question's opt, its sdx, an sdx
// that is a number, or a prefix that is an object. Each yields "" and exactly one log line.
TEST_F(QuestionSetTest, ClearSoalFailsWithEmptyTextAndOneLine) {
  const std::vector<std::string> broken{
      "",
      R"({"prefix": {}})",
      R"({"infix": {}})",
      R"({"prefix": {}, "infix": {"q1": {"a1": {"id": 1}}}})",
      R"({"prefix": {}, "infix": {"q1": {"opt": {"c": 1}}}})",
      R"({"prefix": {}, "infix": {"q1": {"opt": {"sdx": "two"}}}})",
      R"({"prefix": [], "infix": {}})",
  };
  for (const auto& text : broken) {
    SCOPED_TRACE(text);
    clearLines();
    EXPECT_EQ(common::clearSoal(text), "");
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].rfind("clearSoal Exception: ", 0), 0u) << lines()[0];
  }
  // Text that is not JSON: the parser's own two lines, then clearSoal's.
  clearLines();
  EXPECT_EQ(common::clearSoal("{\"prefix\":"), "");
  ASSERT_FALSE(lines().empty());
  EXPECT_EQ(lines().back().rfind("clearSoal Exception: ", 0), 0u);
}

// --- head values -------------------------------------------------------------------------------

TEST_F(QuestionSetTest, HeadValuesReadByKind) {
  struct Case {
    const char* name;
    std::int32_t head;
    std::int64_t head64;
    const char* text;
    std::size_t logLines;  // over the three reads
  };
  // A failed read gives -1 or "" and logs one line, so logLines counts the failures among the
  // three reads: "tiket" fails both number reads (2), "big" only the 32-bit one (1), a missing
  // name all three.
  const std::vector<Case> cases{
      {"waktu", 3600, 3600, "3600", 0},
      {"stt", 1, 1, "1", 0},                   // a text holding a whole number reads as the number
      {"tiket", -1, -1, "T-77", 2},            // any other text fails the number reads
      {"big", -1, 5000000000LL, "5000000000", 1},  // beyond 32 bits
      {"missing", -1, -1, "", 3},
      {"Waktu", -1, -1, "", 3},  // names are compared exactly
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearLines();
    EXPECT_EQ(common::ssdGetHead(soal, c.name), c.head);
    EXPECT_EQ(common::ssdGetHead64(soal, c.name), c.head64);
    EXPECT_EQ(common::ssdGetHeadStr(soal, c.name), c.text);
    EXPECT_EQ(lines().size(), c.logLines);
  }
}

// A null value is not a question set; each reader logs the failure under its own name.
TEST_F(QuestionSetTest, HeadReadsWithoutQuestionSetLogTheirOwnLine) {
  const boost::json::value none;
  EXPECT_EQ(common::ssdGetHead(none, "waktu"), -1);
  EXPECT_EQ(common::ssdGetHead64(none, "waktu"), -1);
  EXPECT_EQ(common::ssdGetHeadStr(none, "waktu"), "");
  ASSERT_EQ(lines().size(), 3u);
  EXPECT_EQ(lines()[0], "ssdGetHead Exception: no question set");
  EXPECT_EQ(lines()[1], "ssdGetHead64 Exception: no question set");
  EXPECT_EQ(lines()[2], "ssdGetHeadStr Exception: no question set");
}

TEST_F(QuestionSetTest, AbsentSessionSetFailsLikeAMissingOne) {
  std::optional<boost::json::value> none;
  EXPECT_EQ(common::ssdGetHead(none, "waktu"), -1);
  EXPECT_EQ(common::ssdGetHeadStr(none, "tiket"), "");
  EXPECT_FALSE(common::ssdSetHit(none, "q1", "a1"));
  common::ssdSetHead(none, "hop", 1);
  EXPECT_FALSE(none.has_value());
  // Five lines from four calls: ssdSetHead logs two on failure (the error and the set), the other
  // three calls one each; ssdGetLoad throws instead of logging.
  EXPECT_EQ(lines().size(), 5u);
  EXPECT_ANY_THROW(common::ssdGetLoad(none, true));

  // With a value held, the optional forms act on it in place.
  std::optional<boost::json::value> held = soal;
  EXPECT_TRUE(common::ssdSetHit(held, "q1", "a1"));
  common::ssdSetHead64(held, "waktu", 10);
  EXPECT_EQ(common::ssdGetHead64(held, "waktu"), 10);
  EXPECT_EQ(held->at("infix").at("q1").at("a1").at("hit"), 1);
}

// An existing name keeps its place and gets the new value, its type changing if need be ("stt"
// from text to integer); a new name such as tfin goes to the end.
TEST_F(QuestionSetTest, SetHeadReplacesInPlaceOrAppends) {
  common::ssdSetHead(soal, "hop", 3);
  common::ssdSetHead(soal, "stt", 1);
  common::ssdSetHead64(soal, "waktu", -29);
  common::ssdSetHead64(soal, "tfin", 7000000000LL);
  EXPECT_TRUE(lines().empty());
  const auto& prefix = soal.at("prefix");
  EXPECT_EQ(prefix.at("hop"), 3);
  EXPECT_EQ(prefix.at("stt"), 1);  // the text "1" became an integer
  EXPECT_EQ(prefix.at("waktu"), -29);
  EXPECT_EQ(prefix.at("tfin"), 7000000000LL);
  EXPECT_EQ(keysOf(prefix), (std::vector<std::string>{"ver", "tiket", "waktu", "stt", "fin", "hop", "j_ujian",
                                                      "nama_mpel", "bankdir", "rot", "lulus", "extra", "big",
                                                      "tfin"}));
}

// ssdSetHead logs two lines, the error and the whole set in one-line form, while ssdSetHead64 logs
// one; both leave the set as it was.
TEST_F(QuestionSetTest, SetHeadFailuresLogTheirLines) {
  auto noPrefix = parse(R"({"infix": {}})");
  common::ssdSetHead(noPrefix, "hop", 1);
  common::ssdSetHead64(noPrefix, "waktu", 1);
  ASSERT_EQ(lines().size(), 3u);
  EXPECT_EQ(lines()[0], "ssdSetHead(1) Exception setting hop: member \"prefix\" not found");
  EXPECT_EQ(lines()[1], "soal: { \"infix\" : {} }");
  EXPECT_EQ(lines()[2], "ssdSetHead(2) Exception: member \"prefix\" not found");
  EXPECT_EQ(noPrefix, parse(R"({"infix": {}})"));
}

// --- answer marks ------------------------------------------------------------------------------

TEST_F(QuestionSetTest, SetHitMarksOneOptionOfAnAnswerableQuestion) {
  struct Case {
    const char* question;
    const char* option;
    bool result;
    const char* q1Hits;  // x0 a1 a2 a3 afterwards
    const char* q3Hits;  // x0 x12 x7 afterwards
  };
  // The option is matched after lowering its case; the match gets 1 and every other option 0,
  // except x0, which keeps its mark. From the fixture, q1/a1 gives 0 1 0 0 for x0 a1 a2 a3; with
  // no match all go to 0 and the call still returns true. An sdx 2 question is left alone yet
  // returns true; only an unknown question key returns false.
  const std::vector<Case> cases{
      {"q1", "a1", true, "0100", "120"},   // q3 untouched: x0 1, x12 2, x7 0
      {"q1", "A3", true, "0001", "120"},   // capitals are folded
      {"q1", "zz", true, "0000", "120"},   // no match: every option 0, x0 untouched
      {"q3", "X12", true, "0000", "110"},  // x0 keeps its mark
      {"q2", "b1", true, "0000", "110"},   // sdx 2: nothing changes
      {"Q1", "a2", false, "0000", "110"},  // question keys are exact
      {"q9", "a1", false, "0000", "110"},
  };
  // The cases run in order on one document: each row states the marks after it.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.question) + "/" + c.option);
    EXPECT_EQ(common::ssdSetHit(soal, c.question, c.option), c.result);
    std::string q1, q3;
    for (const char* option : {"x0", "a1", "a2", "a3"}) q1 += std::to_string(hitOf("q1", option));
    for (const char* option : {"x0", "x12", "x7"}) q3 += std::to_string(hitOf("q3", option));
    EXPECT_EQ(q1, c.q1Hits);
    EXPECT_EQ(q3, c.q3Hits);
    EXPECT_EQ(hitOf("q2", "b1"), 1);
  }
  EXPECT_TRUE(lines().empty());
}

// The lowered name is compared with option keys as they stand, so "Ab" looks for "ab": key "ab"
// gets 1 and key "Ab" gets 0, and an option without hit gains one.
TEST_F(QuestionSetTest, SetHitAddsMissingMarksAndNeverMarksCapitalKeys) {
  auto set = parse(R"({"prefix": {}, "infix": {"q": {"opt": {"sdx": 0}, "Ab": {"id": 1}, "ab": {"id": 2}}}})");
  EXPECT_TRUE(common::ssdSetHit(set, "q", "Ab"));
  EXPECT_EQ(set.at("infix").at("q").at("Ab"), parse(R"({"id": 1, "hit": 0})"));
  EXPECT_EQ(set.at("infix").at("q").at("ab"), parse(R"({"id": 2, "hit": 1})"));
}

// Null, a missing infix, a question without opt or an opt without sdx: each returns false, logs
// one line and leaves the set unchanged.
TEST_F(QuestionSetTest, SetHitFailuresReturnFalseWithOneLine) {
  const std::vector<std::string> broken{
      "null",
      R"({"prefix": {}})",
      R"({"prefix": {}, "infix": {"q": {"a1": {"hit": 0}}}})",
      R"({"prefix": {}, "infix": {"q": {"opt": {}}}})",
  };
  for (const auto& text : broken) {
    SCOPED_TRACE(text);
    clearLines();
    auto set = parse(text);
    EXPECT_FALSE(common::ssdSetHit(set, "q", "a1"));
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].rfind("ssdSetHit Exception: ", 0), 0u) << lines()[0];
    EXPECT_EQ(set, parse(text));
  }
}

// --- save payload ------------------------------------------------------------------------------

TEST_F(QuestionSetTest, LoadReportsTheFirstMarkedOptionPerQuestion) {
  // q1: a2 and a3 are marked, a2 comes first. q2: sdx 2. q3: x0 never counts, hit 2 is not 1.
  // "z": a one-character key gives a member with an empty name. stt "1" goes out as the number 1.
  const std::string prefix = R"({ "prefix" : { "stt" : 1, "fin" : 0, "hop" : 2, "waktu" : 3600 })";
  // Each question appears under its key minus the first character ("q1" gives "1", "z" gives ""),
  // holding the id (id form) or the option key minus its first character (key form) of the first
  // option whose hit is exactly 1, or 0 when there is none: q1's a2 gives 12 or 2.
  EXPECT_EQ(common::ssdGetLoad(soal, true),
            prefix + R"(, "1" : { "hit" : 12 }, "2" : { "hit" : 0 }, "3" : { "hit" : 0 }, "" : { "hit" : 55 } })");
  EXPECT_EQ(common::ssdGetLoad(soal, false),
            prefix + R"(, "1" : { "hit" : 2 }, "2" : { "hit" : 0 }, "3" : { "hit" : 0 }, "" : { "hit" : 5 } })");
  EXPECT_TRUE(lines().empty());

  // Once x12 is marked, q3 reports id 31 or key 12.
  ASSERT_TRUE(common::ssdSetHit(soal, "q3", "x12"));
  const auto idForm = parse(common::ssdGetLoad(soal, true));
  const auto keyForm = parse(common::ssdGetLoad(soal, false));
  EXPECT_EQ(idForm.at("3").at("hit"), 31);
  EXPECT_EQ(keyForm.at("3").at("hit"), 12);
}

TEST_F(QuestionSetTest, LoadKeyFormOfKeysThatAreNotNumbers) {
  struct Case {
    const char* optionKey;
    std::int64_t hit;
  };
  // The rest of the key counts only as a whole signed number: "007" gives 7, "-3" gives -3,
  // anything else 0.
  const std::vector<Case> cases{{"x12", 12}, {"x007", 7}, {"xab", 0}, {"x1a", 0}, {"x", 0}, {"y-3", -3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.optionKey);
    auto set = parse(R"({"prefix": {"stt": 0, "fin": 0, "hop": 0, "waktu": 0}, "infix": {"q1": {"opt": {"sdx": 0}}}})");
    // operator[] on the object inserts the option under the case's key.
    set.at("infix").at("q1").as_object()[c.optionKey] = parse(R"({"id": 4, "hit": 1})");
    EXPECT_EQ(parse(common::ssdGetLoad(set, false)).at("1").at("hit"), c.hit);
  }
}

TEST_F(QuestionSetTest, LoadEdgeShapes) {
  const std::string head = R"("prefix": {"stt": 1, "fin": 1, "hop": 4, "waktu": -3})";
  // Empty infix: only the prefix.
  EXPECT_EQ(common::ssdGetLoad(parse("{" + head + R"(, "infix": {}})"), true),
            R"({ "prefix" : { "stt" : 1, "fin" : 1, "hop" : 4, "waktu" : -3 } })");
  // Keys that share all but the first character are both reported.
  const auto twins = parse("{" + head + R"(, "infix": {"a1": {"opt": {"sdx": 0}, "k2": {"id": 7, "hit": 1}},
                                                       "b1": {"opt": {"sdx": 0}}}})");
  // Both "a1" and "b1" become "1", and the text carries that name twice; nothing merges or refuses
  // the duplicate.
  EXPECT_EQ(common::ssdGetLoad(twins, true),
            R"({ "prefix" : { "stt" : 1, "fin" : 1, "hop" : 4, "waktu" : -3 }, "1" : { "hit" : 7 }, "1" : { "hit" : 0 } })");
}

TEST_F(QuestionSetTest, LoadFailuresReachTheCaller) {
  const std::vector<std::string> broken{
      R"({"prefix": {"stt": 1, "fin": 0, "hop": 0}, "infix": {}})",                        // waktu missing
      R"({"prefix": {"stt": "T", "fin": 0, "hop": 0, "waktu": 0}, "infix": {}})",           // not a number
      R"({"prefix": {"stt": "1, \"x\" : 2", "fin": 0, "hop": 0, "waktu": 0}, "infix": {}})",  // no extra members
      R"({"prefix": {"stt": 1, "fin": 0, "hop": 0, "waktu": 0}, "infix": {"q": {"opt": {}}}})",
      R"({"prefix": {"stt": 1, "fin": 0, "hop": 0, "waktu": 0}, "infix": {"q": {"opt": {"sdx": 0}, "a1": {"hit": 1}}}})",
      R"({"prefix": {"stt": 1, "fin": 0, "hop": 0, "waktu": 0}})",
  };
  for (const auto& text : broken) {
    SCOPED_TRACE(text);
    // Each is refused with an exception, not a log line: a missing head, a head text that is not a
    // number (even one that would add members), an opt without sdx, a marked option without id in
    // the id form, or no infix.
    EXPECT_ANY_THROW(common::ssdGetLoad(parse(text), true));
  }
  // The key form needs no id: the option's key without its first character is the mark.
  std::string keyForm;
  // broken[4] passes in the key form: its marked "a1" gives 1 under the empty name that comes from
  // "q".
  EXPECT_NO_THROW(keyForm = common::ssdGetLoad(parse(broken[4]), false));
  EXPECT_EQ(keyForm, R"({ "prefix" : { "stt" : 1, "fin" : 0, "hop" : 0, "waktu" : 0 }, "" : { "hit" : 1 } })");
}

TEST_F(QuestionSetTest, LoadUsesTheGivenHeadReader) {
  std::vector<std::string> asked;
  const auto reader = [&asked](const boost::json::value&, std::string_view name) {
    asked.emplace_back(name);
    return std::string("9");
  };
  // The reader is asked for stt, fin, hop and waktu in that order and its text is written as the
  // number, so no prefix is needed in the set.
  EXPECT_EQ(common::ssdGetLoad(parse(R"({"infix": {}})"), false, reader),
            R"({ "prefix" : { "stt" : 9, "fin" : 9, "hop" : 9, "waktu" : 9 } })");
  EXPECT_EQ(asked, (std::vector<std::string>{"stt", "fin", "hop", "waktu"}));
}

TEST(QuestionSetText, OneLineForm) {
  // The one-line form puts " : " after names and ", " between members and elements, a space inside
  // the braces of a non-empty object but none inside brackets, keeps escapes such as \n and writes
  // an empty object as "{}".
  EXPECT_EQ(common::getJsonOneLine(boost::json::parse(R"({"a": [1, "x\ny", {}], "b": {"c": null, "d": true}})")),
            R"({ "a" : [1, "x\ny", {}], "b" : { "c" : null, "d" : true } })");
  EXPECT_EQ(common::getJsonOneLine(boost::json::object{}), "{}");
}

}  // namespace
