// Base64 (RFC 4648 standard alphabet, "=" padding) for the transcode envelope.
#pragma once

#include <string>
#include <string_view>

namespace common {

// One line, padded with "=" to a multiple of four characters.
std::string base64Encode(std::string_view bytes);

// Decodes every alphabet character in order and skips all others (line breaks, "=", blanks);
// a trailing single character that cannot make a byte is dropped.
std::string base64Decode(std::string_view text);

}  // namespace common
