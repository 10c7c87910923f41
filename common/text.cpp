// Hexadecimal, whole numbers, trims and the case-blind compare.
#include "common/text.h"

#include <cctype>
#include <charconv>

namespace common {
namespace {

bool isAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
// Maps only A to Z, independent of the locale; every other byte, those above 0x7F included,
// compares as it is.
char lowerAscii(char c) { return isAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// The predicate gets an unsigned char, so bytes from 0x80 up exceed ' ' and stay: trimControls
// keeps non-ASCII bytes at the ends.
template <typename IsTrimmed>
std::string_view trimWith(std::string_view text, IsTrimmed isTrimmed) {
  while (!text.empty() && isTrimmed(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && isTrimmed(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

void appendHexByte(std::string& out, unsigned char byte, HexLetters letters) {
  const char* digits = letters == HexLetters::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // High nibble first: 0xA7 gives "a7" or "A7".
  out += digits[byte >> 4];
  out += digits[byte & 0x0F];
}

std::string hexEncode(std::string_view bytes, HexLetters letters) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) appendHexByte(out, byte, letters);
  return out;
}

std::optional<std::string> hexDecode(std::string_view hex) {
  // An odd length is refused first, so hex[i + 1] stays in range.
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = hexDigitValue(hex[i]);
    const int low = hexDigitValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

std::optional<std::int64_t> parseWholeNumber(std::string_view text) {
  // from_chars takes a "-" but no "+": a "+" is taken off first, and may not stand before a sign.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Rejects "++5" and "+-5"; "-5" goes to from_chars unchanged.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  std::int64_t number = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, number);
  // The empty check catches a lone "+"; ptr != end rejects trailing bytes as in "12a"; from_chars
  // skips no blanks, and a value beyond 64 bits sets ec.
  if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return number;
}

std::string_view trimBlanks(std::string_view text) {
  return trimWith(text, [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

std::string_view trimControls(std::string_view text) {
  // Bytes 0x00 to 0x20: the space and every control character except DEL.
  return trimWith(text, [](unsigned char c) { return c <= ' '; });
}

std::string_view trimControlsAndDel(std::string_view text) {
  return trimWith(text, [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  // The size check keeps substr in range; an empty prefix always matches.
  return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

bool isGuidText(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // 8+4+4+4+12 digits and four hyphens make 36; the hyphens sit at positions 8, 13, 18 and 23.
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}


}  // namespace common
