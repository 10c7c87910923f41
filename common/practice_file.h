// The practice file resdx01.bin: two hex digits of a shift, then the question set's JSON text
// with every byte raised by that shift modulo 256.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace common {

// The file's bytes for `json` under `shift` (0..255), the digits in upper case.
std::string encodePractice(std::string_view json, int shift);

// The JSON text back from a file's bytes (shift digits of either case); none when the file is
// shorter than two bytes or its first two are not hexadecimal digits.
std::optional<std::string> decodePractice(std::string_view file);

}  // namespace common
