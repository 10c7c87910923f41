// TKMod's value-to-text utilities and getTempDir.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "console/core/kmod.h"
#include "tests/support/log_capture.h"

namespace {

using console::TKMod;

// Each test runs with the console's log profile; its log lines are collected.
class KModLog : public testsupport::LogCapture {
 protected:
  void SetUp() override { useProfile(true); }
};

// Each step divides by 1024 and rounds halves to even: 1536 is 1.5 and gives 2 kB, 2560 is 2.5 and
// gives 2 kB, 3584 is 3.5 and gives 4 kB. Negative values are shown as bytes, undivided.
TEST(KModSizeStr, DividesBy1024WithHalvesToEven) {
  const std::pair<qint64, const char*> cases[] = {
      {0, "0 Byte"},
      {1023, "1023 Byte"},
      {1024, "1 kB"},
      {1536, "2 kB"},
      {2560, "2 kB"},
      {3584, "4 kB"},
      {1048575, "1 MB"},  // 1023.999 rounds to 1024, which is divided once more
      {12 * 1048576LL, "12 MB"},
      {2147483648LL, "2 GB"},
      {5LL << 40, "5 TB"},
      {1LL << 50, "1 PB"},
      {1LL << 60, ""},  // a sixth division has no unit
      {LLONG_MAX, ""},
      {-5, "-5 Byte"},
      {-1, "-1 Byte"},
  };
  TKMod kmod;
  for (const auto& [bytes, expected] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(kmod.getSizeStr(bytes), QString(expected));
  }
}

// Values are padded with zeros to eight digits, and longer ones are not cut: 256 needs nine digits
// and keeps them.
TEST_F(KModLog, Dec2BinGivesAtLeastEightDigitsMostSignificantFirst) {
  const std::pair<int, const char*> cases[] = {
      {0, "00000000"},   {1, "00000001"},  {5, "00000101"},
      {255, "11111111"}, {256, "100000000"}, {INT_MAX, "1111111111111111111111111111111"},
  };
  TKMod kmod;
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(kmod.getDec2Bin(value), QString(expected));
    // Feeding each expected text back through getBin2Dec checks that the two conversions undo each
    // other for these values.
    EXPECT_EQ(kmod.getBin2Dec(expected), value);
  }
  EXPECT_TRUE(lines().empty());
}

// A negative input is not converted; it gives an empty text and one log line with this prefix.
TEST_F(KModLog, Dec2BinOfNegativeNumberGivesEmptyTextAndLogLine) {
  TKMod kmod;
  EXPECT_EQ(kmod.getDec2Bin(-3), QString());
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].rfind("getDec2Bin Exception: ", 0), 0u) << lines()[0];
}

TEST_F(KModLog, Bin2DecSumsDigitsByPositionAndLogsBadText) {
  struct Case {
    QString digits;
    qint64 expected;
    bool logged;
  };
  // Each digit is multiplied by two to the power of its place, so "12" is 1×2 + 2×1 = 4. Leading
  // zeros beyond 64 digits still give 1, and 63 ones give LLONG_MAX. Any other character, a
  // leading space included, gives 0 and a log line, and so do 64 ones.
  const Case cases[] = {
      {"00000101", 5, false},
      {"", 0, false},
      {"1", 1, false},
      {QString(100, '0') + "1", 1, false},
      {QString(63, '1'), LLONG_MAX, false},
      {"12", 4, false},  // each digit counts with its own value
      {"1x", 0, true},
      {" 1", 0, true},
      {QString(64, '1'), 0, true},  // beyond 64 bits
  };
  TKMod kmod;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits.toStdString());
    // The log is cleared per case so that each case counts only its own lines.
    clearLines();
      EXPECT_EQ(kmod.getBin2Dec(c.digits), c.expected);
    ASSERT_EQ(lines().size(), c.logged ? 1u : 0u);
    if (c.logged) {
      EXPECT_EQ(lines()[0].rfind("getBin2Dec Exception: ", 0), 0u) << lines()[0];
    }
  }
}

TEST_F(KModLog, StrValueIsTheTrimmedTextAfterTheColonOfTheFirstMatchingLine) {
  struct Case {
    const char* text;
    const char* key;
    const char* expected;
  };
  // The key must match case for case at the start of a line, and lines may end in \r, \n or both.
  // The first matching line wins, and the text after the first colon is trimmed, control
  // characters included. A matching line with no colon gives the whole line ("Size12"). A key that
  // holds its own colon, such as "SATA (0, 0):", still works, and an empty key gives empty text.
  const Case cases[] = {
      {"Name: abc\r\nSize: 12 kB\r\n", "Size", "12 kB"},
      {"Name: abc\r\nSize: 12 kB\r\n", "size", ""},
      {"Size12\r\n", "Size", "Size12"},
      {"Name: abc\rSize:\t12 kB \x01\rSize: 99", "Size", "12 kB"},
      {"Name: abc\nKey: a: b\n", "Key", "a: b"},
      {"Name: abc", "", ""},
      {"", "Name", ""},
      {" Name: abc", "Name", ""},
      {"Name: abc\n\nSATA (0, 0): /vm/Ovela Server/disk.vdi (UUID: 1)\n", "SATA (0, 0):",
       "/vm/Ovela Server/disk.vdi (UUID: 1)"},
  };
  TKMod kmod;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SCOPED_TRACE(c.key);
    EXPECT_EQ(kmod.getStrValue(c.text, c.key), QString(c.expected));
  }
  EXPECT_TRUE(lines().empty());
}

// Sets TEMP, TMP and TMPDIR for one test and puts the old values back afterwards.
class KModTempDir : public testing::Test {
 protected:
  // Records for each name whether it was set, so TearDown can unset names that were absent instead
  // of leaving them set to empty.
  void SetUp() override {
    for (const char* name : kNames)
      m_saved.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
  }
  void TearDown() override {
    for (size_t i = 0; i < std::size(kNames); ++i) {
      if (m_saved[i]) qputenv(kNames[i], *m_saved[i]);
      else qunsetenv(kNames[i]);
    }
  }
  void setAll(const char* temp, const char* tmp, const char* tmpdir) {
    qputenv("TEMP", temp);
    qputenv("TMP", tmp);
    qputenv("TMPDIR", tmpdir);
  }
  static constexpr const char* kNames[] = {"TEMP", "TMP", "TMPDIR"};
  std::vector<std::optional<QByteArray>> m_saved;
};

// The first non-empty variable of TEMP, TMP and TMPDIR is used, with a slash added only when it is
// missing; when all three are empty the result is /tmp/.
TEST_F(KModTempDir, TempThenTmpThenTmpdirThenSlashTmp) {
  TKMod kmod;
  setAll("/var/t1", "/var/t2", "/var/t3");
  EXPECT_EQ(kmod.getTempDir(), "/var/t1/");
  setAll("/var/t1/", "", "");
  EXPECT_EQ(kmod.getTempDir(), "/var/t1/");
  setAll("", "/var/t2", "/var/t3");
  EXPECT_EQ(kmod.getTempDir(), "/var/t2/");
  setAll("", "", "/var/t3");
  EXPECT_EQ(kmod.getTempDir(), "/var/t3/");
  setAll("", "", "");
  EXPECT_EQ(kmod.getTempDir(), "/tmp/");
}

}  // namespace
