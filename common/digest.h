// Digests (CRC-32, MD5, SHA-1, SHA-256) and hexadecimal encoding.
#pragma once

#include "common/text.h"  // hexDigitValue, for the callers of the digests

#include <string>
#include <string_view>

namespace common {

enum HashKind { kMd5 = 0, kSha1 = 1, kSha256 = 2, kCrc32 = 32 };

// kind 32: CRC-32 as unsigned decimal; 0/1/2: raw bytes or lower-case hex. Other kinds: "".
std::string getHash(int kind, std::string_view text, bool raw);

// Two upper-case hex digits per byte.
std::string getHexEncode(std::string_view text);

}  // namespace common
