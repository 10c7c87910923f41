// The practice file writer: format, round trip, input checks and the staged sample.
#include "tools/mkpractice/practice.h"

#include "sim_requests.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::ProcessResult;
using testsupport::readFile;
using testsupport::runProgram;

// The file is the shift in two hex digits, followed by each input byte plus the shift, modulo 256.
TEST(Practice, ShiftDigitsThenShiftedBytesRoundTrip) {
  std::string json = "{\"prefix\":{\"waktu\":60},\"infix\":{}}";
  // 0xF0 plus a shift of 77 is 0x13D, stored as 0x3D, so decoding must also subtract modulo 256.
  json.push_back('\xF0');  // a byte that wraps past 255
  for (int shift : {0, 10, 77, 150, 255}) {
    SCOPED_TRACE(shift);
    std::string file = mkpractice::encodePractice(json, shift);
    // Only the two digits are added, and the body keeps the input's length.
    ASSERT_EQ(file.size(), json.size() + 2);
    char digits[3];
    // The digits are upper case, and three bytes leave room for the terminator: a shift of 10
    // prints as "0A".
    std::snprintf(digits, sizeof digits, "%02X", shift);
    EXPECT_EQ(file.substr(0, 2), digits);
    EXPECT_EQ(static_cast<unsigned char>(file[2]), static_cast<unsigned char>((json[0] + shift) & 0xFF));
    EXPECT_EQ(mkpractice::decodePractice(file), json);
  }
}

TEST(Practice, DecodeTakesEitherCaseAndRefusesNonHex) {
  std::string shifted = mkpractice::encodePractice("{}", 255).substr(2);
  EXPECT_EQ(mkpractice::decodePractice("ff" + shifted), "{}");
  EXPECT_EQ(mkpractice::decodePractice("FF" + shifted), "{}");
  // Digits with no body decode to an empty text. The refused inputs below have no digits, one
  // digit, a non-hex digit or a leading space.
  EXPECT_EQ(mkpractice::decodePractice("00"), "");
  for (const char* bad : {"", "4", "zz{}", "4G{}", " 4{}"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(mkpractice::decodePractice(bad));
  }
}

TEST(Practice, QuestionSetCheck) {
  struct Case {
    const char* json;
    const char* error;  // empty when the set is good
  };
  // Each refusal's error text must contain the given word: the missing section, waktu when it is
  // not a number, or the question's key.
  const Case cases[] = {
      {R"({"prefix":{"waktu":600},"infix":{"q1":{"opt":{"sdx":0}}}})", ""},
      {R"({"prefix":{"waktu":600},"infix":{}})", ""},
      {"not json", "not JSON"},
      {"[1,2]", "not a JSON object"},
      {R"({"infix":{}})", "no prefix"},
      {R"({"prefix":{"waktu":"600"},"infix":{}})", "waktu"},
      {R"({"prefix":{"waktu":600}})", "no infix"},
      {R"({"prefix":{"waktu":600},"infix":{"q7":{"x1":{}}}})", "q7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    std::string error;
    bool ok = mkpractice::checkQuestionSet(c.json, error);
    EXPECT_EQ(ok, std::string(c.error).empty());
    if (!ok) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

TEST(Practice, ProgramWritesDecodesAndRefusesBadInput) {
  testsupport::TempFolder folder;
  const std::filesystem::path& dir = folder.path();
  const std::string sample = std::string(SITESIM_BANK) + "/practice.json";
  const std::string out = (dir / "resdx01.bin").string();

  // A shift of 200 is C8 in the two leading digits.
  ProcessResult made = runProgram({MKPRACTICE_PATH, "--shift", "200", sample, out});
  EXPECT_EQ(made.exitCode, 0) << made.out;
  std::string file = readFile(out);
  EXPECT_EQ(file.substr(0, 2), "C8");
  EXPECT_EQ(mkpractice::decodePractice(file), readFile(sample));

  ProcessResult shown = runProgram({MKPRACTICE_PATH, "--decode", out});
  EXPECT_EQ(shown.exitCode, 0);
  EXPECT_EQ(shown.out, readFile(sample));

  testsupport::writeFile(dir / "bad.json", R"({"prefix":{}})");
  ProcessResult bad = runProgram({MKPRACTICE_PATH, (dir / "bad.json").string(), out});
  // Input that fails the question-set check exits with 1 and a bad command line with 2, as with a
  // shift of 300 that does not fit two digits or a missing output path.
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.out.find("waktu"), std::string::npos) << bad.out;
  EXPECT_EQ(readFile(out), file) << "a refused input leaves the old file";

  EXPECT_EQ(runProgram({MKPRACTICE_PATH, "--shift", "300", sample, out}).exitCode, 2);
  EXPECT_EQ(runProgram({MKPRACTICE_PATH, sample}).exitCode, 2);
}

TEST(Practice, BuildStagesTheSamplePracticeFile) {
  // The build must have put the encoded sample into the staging folder, and decoding it must give
  // the sample back.
  std::string staged = readFile(std::string(OVL_STAGE_DIR) + "/jtweb/resdx01.bin");
  ASSERT_FALSE(staged.empty());
  EXPECT_EQ(mkpractice::decodePractice(staged), readFile(std::string(SITESIM_BANK) + "/practice.json"));
}

}  // namespace
