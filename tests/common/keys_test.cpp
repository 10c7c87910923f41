// Envelope keys: the built-in values and the web root's conf/keys.conf that overrides them.
#include "common/keys.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace common {
namespace {

// Each hex string is a 40-digit key, one in lower and one in upper case; each raw array holds the
// 20 bytes a line with that string is expected to yield.
const std::string kHexA = "00112233445566778899aabbccddeeff00112233";
const char kRawA[] = "\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff\x00\x11\x22\x33";
const std::string kHexB = "FFEEDDCCBBAA99887766554433221100FFEEDDCC";
const char kRawB[] = "\xFF\xEE\xDD\xCC\xBB\xAA\x99\x88\x77\x66\x55\x44\x33\x22\x11\x00\xFF\xEE\xDD\xCC";

// The two built-in keys are 20 bytes each and must differ from each other.
TEST(EnvelopeKeysTest, DefaultsAreTwoDifferentTwentyByteKeys) {
  const EnvelopeKeys keys = defaultEnvelopeKeys();
  EXPECT_EQ(keys.identCacheKey.size(), 20u);
  EXPECT_EQ(keys.sessionFileKey.size(), 20u);
  EXPECT_NE(keys.identCacheKey, keys.sessionFileKey);
}

// A key is replaced only by a line that parses: blanks around name and value, CR LF, blank lines
// and # comments are fine, while a short or non-hex value, an unknown name or a missing "=" leaves
// that key at its default and the other key unaffected.
TEST(EnvelopeKeysTest, FileOverridesEachKeyOnlyWithAWellFormedLine) {
  // kRawA begins with a zero byte, so the length must be given; without it the string would stop
  // before its first character.
  const std::string a(kRawA, 20);
  const std::string b(kRawB, 20);
  const EnvelopeKeys defaults = defaultEnvelopeKeys();
  const struct {
    const char* name;
    std::string content;
    std::string ident;
    std::string session;
  } cases[] = {
      {"both", "identCacheKey=" + kHexA + "\nsessionFileKey=" + kHexB + "\n", a, b},
      {"CR LF, blanks, comment", "# site keys\r\n  identCacheKey = " + kHexA + " \r\n\r\nsessionFileKey=" + kHexB, a, b},
      {"only one", "sessionFileKey=" + kHexB + "\n", defaults.identCacheKey, b},
      {"too short", "identCacheKey=" + kHexA.substr(2) + "\nsessionFileKey=" + kHexB, defaults.identCacheKey, b},
      {"not hex", "identCacheKey=" + std::string(40, 'g') + "\n", defaults.identCacheKey, defaults.sessionFileKey},
      {"unknown names, no equals", "other=" + kHexA + "\nidentCacheKey\n", defaults.identCacheKey,
       defaults.sessionFileKey},
      {"empty file", "", defaults.identCacheKey, defaults.sessionFileKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempFolder root;
    root.write("conf/keys.conf", c.content);
    const EnvelopeKeys keys = loadEnvelopeKeys(root.path().string());
    EXPECT_EQ(keys.identCacheKey, c.ident);
    EXPECT_EQ(keys.sessionFileKey, c.session);
  }
}

// Without conf/keys.conf below the root the defaults come back and nothing fails.
TEST(EnvelopeKeysTest, MissingFileGivesTheDefaults) {
  testsupport::TempFolder root;
  const EnvelopeKeys keys = loadEnvelopeKeys(root.path().string());
  EXPECT_EQ(keys.identCacheKey, defaultEnvelopeKeys().identCacheKey);
  EXPECT_EQ(keys.sessionFileKey, defaultEnvelopeKeys().sessionFileKey);
}

}  // namespace
}  // namespace common
