// Base64 (RFC 4648 standard alphabet, "=" padding) for the transcode envelope.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

// One line, padded with "=" to a multiple of four characters.
std::string base64Encode(std::string_view bytes);
// The same text appended to `out`.
void base64EncodeAppend(std::string& out, std::string_view bytes);

// The length of the encoding of `bytes` bytes.
constexpr std::size_t base64EncodedSize(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

// Encodes the last `bytes` bytes of `buffer` over the whole buffer, whose size must be
// base64EncodedSize(bytes); the same text as base64Encode, without a second buffer.
void base64EncodeTail(std::string& buffer, std::size_t bytes);

// Decodes every alphabet character in order and skips all others (line breaks, "=", blanks);
// a trailing single character that cannot make a byte is dropped.
std::string base64Decode(std::string_view text);

}  // namespace common
