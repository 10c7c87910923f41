// Digests (CRC-32, MD5, SHA-1, SHA-256) and hexadecimal encoding.
#pragma once

#include <string>
#include <string_view>

namespace common {

enum HashKind { kMd5 = 0, kSha1 = 1, kSha256 = 2, kCrc32 = 32 };

// kind 32: CRC-32 as unsigned decimal; 0/1/2: raw bytes or lower-case hex. Other kinds: "".
std::string getHash(int kind, std::string_view text, bool raw);

// Two upper-case hex digits per byte.
std::string getHexEncode(std::string_view text);

// The value of one hexadecimal digit of either case, or -1 for any other character.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace common
