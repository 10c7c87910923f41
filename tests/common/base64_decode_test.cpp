// Base64 decoding, which takes whole groups several characters at a time: every length and tail,
// and characters outside the alphabet at every place, decoded as a character-by-character
// decoder that skips them does.
#include "common/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

// Decodes one character at a time, skipping every character outside the alphabet.
std::string slowDecode(std::string_view text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    const std::size_t value = alphabet.find(c);
    if (c == '\0' || value == std::string::npos) continue;
    bits = (bits << 6) | static_cast<unsigned>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

std::string bytesOf(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 167 + 13) & 0xFF);
  return bytes;
}

TEST(Base64Decode, EveryLengthAndTailRoundTrips) {
  for (std::size_t size = 0; size <= 40; ++size) {
    SCOPED_TRACE(size);
    const std::string bytes = bytesOf(size);
    const std::string text = base64Encode(bytes);
    EXPECT_EQ(base64Decode(text), bytes);
    // Without its padding, and with a character too few (a dangling single character is dropped).
    std::string bare = text;
    while (!bare.empty() && bare.back() == '=') bare.pop_back();
    EXPECT_EQ(base64Decode(bare), bytes);
    if (!bare.empty()) {
      const std::string shorter = bare.substr(0, bare.size() - 1);
      EXPECT_EQ(base64Decode(shorter), slowDecode(shorter));
    }
  }
  const std::string large = bytesOf(300001);
  EXPECT_EQ(base64Decode(base64Encode(large)), large);
}

// Every byte value at every place of a text that crosses several fast groups.
TEST(Base64Decode, CharactersOutsideTheAlphabetAreSkippedWherever) {
  const std::string text = base64Encode(bytesOf(30));  // 40 characters, no padding
  for (std::size_t at = 0; at <= text.size(); ++at) {
    for (int c = 0; c < 256; c += 1) {
      std::string odd = text;
      odd.insert(at, 1, static_cast<char>(c));
      ASSERT_EQ(base64Decode(odd), slowDecode(odd)) << "byte " << c << " at " << at;
    }
  }
  const struct {
    const char* text;
    const char* bytes;
  } cases[] = {
      {"", ""}, {"=", ""}, {"====", ""}, {"QQ", "A"}, {"QQ==", "A"}, {"QUI=", "AB"}, {"QUJD", "ABC"},
      {"Q", ""}, {"QUJDR", "ABC"}, {"QU\r\nJD", "ABC"}, {"QQ==QUI=", "A\x04\x14"},  // padding inside is skipped too
      {" Q U J D ", "ABC"},
      {"QUJD\nQUJD\nQUJD\nQUJD", "ABCABCABCABC"}, {"!!!!!!!!QUJD", "ABC"},
  };
  for (const auto& c : cases) EXPECT_EQ(base64Decode(c.text), c.bytes) << c.text;
}

}  // namespace
}  // namespace common
