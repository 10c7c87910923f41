// Transcode envelope: sealing and opening, what opening refuses, the shift and Base64 underneath.
#include "common/base64.h"
#include "common/digest.h"
#include "common/envelope.h"
#include "tests/support/log_capture.h"

namespace common {
namespace {

using EnvelopeTest = testsupport::LogCapture;

// Twenty key bytes, the last above 0x7F, so the key fed into the SHA-1 digest includes a byte that
// a signed char would see as negative.
const std::string kKey = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13\xFF";

std::string allBytes() {
  std::string text;
  for (int b = 0; b < 256; ++b) text += static_cast<char>(b);
  return text;
}

// The EXPECT records a failed seal but still returns whatever the output holds, so the calling
// test goes on and reports its own mismatch.
std::string seal(const std::string& data, const std::string& key) {
  std::string sealed;
  EXPECT_TRUE(getStrTranscode(data, key, true, sealed));
  return sealed;
}

// Seals raw envelope bytes the way a peer would, for envelopes with chosen header bytes.
std::string envelopeOf(const std::string& digest, const std::string& shiftText, const std::string& shiftedData) {
  // Raw envelope layout: 20 bytes of SHA-1 digest, two hexadecimal characters giving the shift,
  // then the data with every byte shifted, all Base64-encoded together.
  return base64Encode(digest + shiftText + shiftedData);
}

TEST_F(EnvelopeTest, RoundTripKeepsEveryKindOfData) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", kKey},
      {"tuk=Site\r\nkey=abc\r\nsrv=127.0.0.1:8416\r\nplatform=lunmar\r\n", kKey},
      {allBytes(), kKey},
      {std::string(100000, 'x'), kKey},
      {"{\"prefix\":{}}", "aB3dE9fG"},  // a request uid as the key
      {std::string("nul\0inside", 10), ""},
  };
  for (const auto& [data, key] : cases) {
    SCOPED_TRACE(data.substr(0, 20));
    // An empty key is among the cases, so sealing must not need any key bytes.
    const std::string sealed = seal(data, key);
    EXPECT_EQ(sealed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    const std::string raw = base64Decode(sealed);
    // Twenty digest bytes plus two shift characters, so empty data gives a 22-byte envelope and
    // 100000 bytes give 100022.
    ASSERT_EQ(raw.size(), data.size() + 22);
    // The shift is read back as two hexadecimal digits, so "2A" gives 42; sealing draws it from 10
    // to 150 inclusive.
    const int shift = std::stoi(raw.substr(20, 2), nullptr, 16);
    EXPECT_GE(shift, 10);
    EXPECT_LE(shift, 150);
    // The shift is written as the upper-case hex of one byte, e.g. 150 gives "96", always two
    // characters even below 16 ("0A").
    EXPECT_EQ(raw.substr(20, 2), getHexEncode(std::string(1, static_cast<char>(shift))));
    // The digest covers the plain data followed by the key, not the shifted data, so opening must
    // unshift before it can check.
    EXPECT_EQ(raw.substr(0, 20), getHash(kSha1, data + key, true));
    // The sentinel shows opening overwrites the output only when it succeeds.
    std::string opened = "untouched";
    EXPECT_TRUE(getStrTranscode(sealed, key, false, opened));
    EXPECT_EQ(opened, data);
  }
  EXPECT_TRUE(lines().empty());
}

TEST_F(EnvelopeTest, OpensIntoTheSameVariableAndIgnoresTheLineBreakAfterIt) {
  // The trailing CRLF lies outside the Base64 alphabet and is skipped by decoding; input and
  // output here are one variable.
  std::string text = seal("participant data", kKey) + "\r\n";
  ASSERT_TRUE(getStrTranscode(text, kKey, false, text));
  EXPECT_EQ(text, "participant data");
}

TEST_F(EnvelopeTest, RefusesWithoutALogLine) {
  const std::string sealed = seal("answers 1 2 3", kKey);
  std::string raw = base64Decode(sealed);
  std::string tamperedData = raw;
  tamperedData.back() = static_cast<char>(tamperedData.back() + 1);
  std::string tamperedDigest = raw;
  tamperedDigest[0] = static_cast<char>(tamperedDigest[0] ^ 0x01);
  std::string otherShift = raw;
  // Flipping the second shift digit between '0' and '1' changes the shift, so the unshifted data
  // no longer matches the digest.
  otherShift[21] = otherShift[21] == '0' ? '1' : '0';
  const struct {
    const char* name;
    std::string text;
    std::string key;
  } cases[] = {
      {"wrong key", sealed, "another key"},
      {"changed data", base64Encode(tamperedData), kKey},
      {"changed digest", base64Encode(tamperedDigest), kKey},
      {"changed shift", base64Encode(otherShift), kKey},
      {"empty text", "", kKey},
      {"20 bytes", base64Encode(std::string(20, 'a')), kKey},
      {"no base64 at all", "%%%% ....\r\n", kKey},
      {"21 bytes", base64Encode(raw.substr(0, 21)), kKey},  // one shift digit, no data
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string result = "untouched";
    // Every refusal returns false, leaves the output unchanged and, as checked after the loop,
    // logs nothing.
    EXPECT_FALSE(getStrTranscode(c.text, c.key, false, result));
    EXPECT_EQ(result, "untouched");
  }
  EXPECT_TRUE(lines().empty());
}

TEST_F(EnvelopeTest, TwentyTwoBytesOpenToEmptyData) {
  // A 22-byte envelope whose digest is of the key alone opens to empty data, while the 21-byte one
  // above is refused.
  const std::string sealed = envelopeOf(getHash(kSha1, kKey, true), "2a", "");
  std::string result = "untouched";
  EXPECT_TRUE(getStrTranscode(sealed, kKey, false, result));
  EXPECT_EQ(result, "");
}

TEST_F(EnvelopeTest, ShiftThatIsNotHexadecimalFailsWithOneLine) {
  // The digest and the data shifted by 0x20 are both correct, so only the shift text "zz" is
  // wrong.
  const std::string sealed = envelopeOf(getHash(kSha1, "data" + kKey, true), "zz", getStrShift(0x20, true, "data"));
  for (const bool console : {false, true}) {
    SCOPED_TRACE(console ? "console" : "CGI");
    useProfile(console);
    std::string result = "untouched";
    // Unlike the refusals above, a shift that is not hexadecimal is logged, with code 2010 in the
    // CGI profile and 50 on the console.
    EXPECT_FALSE(getStrTranscode(sealed, kKey, false, result));
    EXPECT_EQ(result, "untouched");
    ASSERT_EQ(lines().size(), 1u);
    const std::string expected = console ? "Quill getStrTranscode Exception(50): " : "getStrTranscode Exception(2010): ";
    EXPECT_EQ(lines()[0].substr(0, expected.size()), expected) << lines()[0];
  }
}

// Opening reads either case of hex digit and accepts any two-digit shift, including 0 and 255,
// which sealing never draws.
TEST_F(EnvelopeTest, ShiftDigitsOfEitherCaseAndOutsideTheDrawnRange) {
  const struct {
    std::string shiftText;
    int shift;
  } cases[] = {{"0a", 10}, {"0A", 10}, {"Ff", 255}, {"00", 0}, {"96", 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shiftText);
    const std::string sealed = envelopeOf(getHash(kSha1, "xyz" + kKey, true), c.shiftText, getStrShift(c.shift, true, "xyz"));
    std::string result;
    EXPECT_TRUE(getStrTranscode(sealed, kKey, false, result));
    EXPECT_EQ(result, "xyz");
  }
}

TEST(StrShiftTest, AddThenSubtractGivesEveryByteBack) {
  const std::string text = allBytes() + allBytes().substr(0, 13);  // a tail that is not a whole word
  // Shifting works modulo 256 for any int, so 256 acts as 0, -1 turns byte 0 into 0xFF, and 1000
  // acts as 232.
  for (const int shift : {0, 1, 10, 127, 128, 150, 255, 256, 1000, -1, -300}) {
    SCOPED_TRACE(shift);
    const std::string shifted = getStrShift(shift, true, text);
    ASSERT_EQ(shifted.size(), text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      ASSERT_EQ(static_cast<unsigned char>(shifted[i]),
                (static_cast<unsigned char>(text[i]) + static_cast<unsigned>(shift)) & 0xFFu) << i;
    }
    EXPECT_EQ(getStrShift(shift, false, shifted), text);
  }
  // Adding 1 to 0xFF wraps to 0, and subtracting 1 from 0 wraps back to 0xFF.
  EXPECT_EQ(getStrShift(1, true, "\xFF"), std::string(1, '\0'));
  EXPECT_EQ(getStrShift(1, false, std::string(1, '\0')), "\xFF");
}

TEST(Base64Test, KnownVectorsAndSkippedCharacters) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="},
  };
  for (const auto& [plain, encoded] : vectors) {
    SCOPED_TRACE(encoded);
    EXPECT_EQ(base64Encode(plain), encoded);
    EXPECT_EQ(base64Decode(encoded), plain);
  }
  EXPECT_EQ(base64Decode("Zm9v\r\nYmFy\r\n"), "foobar");
  // The space, '-' and '*' are skipped, leaving "Zm9vYg", which decodes to "foob".
  EXPECT_EQ(base64Decode(" Zm 9v-Y*g"), "foob");
  EXPECT_EQ(base64Decode("Zm9vY"), "foo");  // a lone sixth bit group cannot make a byte
}

}  // namespace
}  // namespace common
