// Digests against published test vectors, the kinds that give nothing, and hexadecimal encoding.
#include "common/digest.h"
#include "tests/support/log_capture.h"

namespace common {
namespace {

// Pairs a digest kind with an input and the text getHash is expected to return for it: a decimal
// number for CRC-32 and lower-case hexadecimal for the other kinds.
struct HashCase {
  int kind;
  std::string text;
  std::string hex;
};

TEST(DigestTest, KnownVectors) {
  // A million 'a' bytes makes SHA-1 run over many input blocks rather than the single padded block
  // the short inputs fit in.
  const std::string million(1000000, 'a');
  const HashCase cases[] = {
      {kCrc32, "", "0"},
      {kCrc32, "123456789", "3421780262"},
      {kCrc32, "The quick brown fox jumps over the lazy dog", "1095738169"},
      {kMd5, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {kMd5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {kSha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {kSha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {kSha1, million, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {kSha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {kSha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.text.substr(0, 10));
    // The false third argument asks for the text form, which is what the expected strings hold.
    EXPECT_EQ(getHash(c.kind, c.text, false), c.hex);
  }
}

// getHexEncode writes upper-case digits while the text digest is lower-case, so the raw bytes are
// encoded and lowered before being compared.
TEST(DigestTest, RawFormIsTheBytesOfTheHexForm) {
  const struct {
    int kind;
    std::size_t size;
  } cases[] = {{kMd5, 16}, {kSha1, 20}, {kSha256, 32}};
  // The length is passed explicitly so the embedded NUL does not end the string, and the digest
  // covers the NUL, the bytes after it and the 0xFF byte.
  const std::string text("bytes \0 and \xFF", 14);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string raw = getHash(c.kind, text, true);
    const std::string hex = getHash(c.kind, text, false);
    ASSERT_EQ(raw.size(), c.size);
    ASSERT_EQ(hex.size(), c.size * 2);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
    std::string lower = getHexEncode(raw);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(lower, hex);
  }
  EXPECT_EQ(getHash(kCrc32, "123456789", true), "3421780262");  // raw means nothing for CRC-32
}

TEST(DigestTest, OtherKindsGiveEmptyText) {
  // The test expects none of these values to name a kind, so both the text and the raw form must
  // come back empty.
  for (const int kind : {7, 3, -1, 31, 33, 256}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(getHash(kind, "abc", false), "");
    EXPECT_EQ(getHash(kind, "abc", true), "");
  }
}

TEST(HexEncodeTest, TwoUpperCaseDigitsPerByte) {
  // Each byte becomes exactly two digits, so NUL gives "00" and 0xFF gives "FF"; an empty input
  // gives empty output.
  EXPECT_EQ(getHexEncode(std::string("\0\xff", 2)), "00FF");
  EXPECT_EQ(getHexEncode(""), "");
  EXPECT_EQ(getHexEncode("{\"a\":1}"), "7B2261223A317D");
}

}  // namespace
}  // namespace common
