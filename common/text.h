// Small text routines that every program shares: hexadecimal, whole numbers, the trims of the
// blank sets in use, and the compare that ignores the case of ASCII letters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// The value of one hexadecimal digit of either case, or -1 for any other character.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class HexLetters { Upper, Lower };

// Appends one byte as two hexadecimal digits.
void appendHexByte(std::string& out, unsigned char byte, HexLetters letters);
// Every byte as two hexadecimal digits.
std::string hexEncode(std::string_view bytes, HexLetters letters);
// Pairs of hexadecimal digits (either case) as bytes; none for an odd length or another character.
std::optional<std::string> hexDecode(std::string_view hex);

// An optional "+" or "-" and decimal digits making up the whole text, within 64 bits.
std::optional<std::int64_t> parseWholeNumber(std::string_view text);

// Without the blanks " ", TAB, CR and LF at both ends.
std::string_view trimBlanks(std::string_view text);
// Without every byte up to and including " " at both ends (blanks and control characters).
std::string_view trimControls(std::string_view text);
// As trimControls, and DEL (0x7F) too.
std::string_view trimControlsAndDel(std::string_view text);

// Equal when the texts differ only in the case of ASCII letters.
bool equalsNoCase(std::string_view a, std::string_view b);
// True when `text` starts with `prefix`, ignoring the case of ASCII letters.
bool startsWithNoCase(std::string_view text, std::string_view prefix);

// True for 8-4-4-4-12 hexadecimal digits (either case) joined by hyphens, nothing else: a
// session id.
bool isGuidText(std::string_view text);

}  // namespace common
