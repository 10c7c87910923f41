// Scanning and unescaping JSON string literals; a session's question set is one such literal of
// some hundred kilobytes, with an escaped quote every few characters.
#include "webexec/shared/json_text.h"

#include <cstdint>
#include <cstring>

namespace webexec {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// Nonzero when some byte of `word` is zero.
constexpr std::uint64_t hasZeroByte(std::uint64_t word) { return (word - kOnes) & ~word & kHighs; }

// Nonzero when some byte of `word` is a quote, a backslash or a control character: eight plain
// bytes are passed over at once.
constexpr std::uint64_t hasSpecialByte(std::uint64_t word) {
  return hasZeroByte(word ^ (kOnes * '"')) | hasZeroByte(word ^ (kOnes * '\\')) | ((word - kOnes * 0x20) & ~word & kHighs);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of the four hex digits at `digits`, or -1.
int hexUnit(const char* digits) {
  int unit = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hexValue(digits[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

}  // namespace

std::size_t scanJsonString(std::string_view text, std::size_t at) {
  const char* data = text.data();
  const std::size_t size = text.size();
  while (at < size) {
    if (at + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, data + at, 8);
      if (!hasSpecialByte(word)) {
        at += 8;
        continue;
      }
    }
    const unsigned char c = static_cast<unsigned char>(data[at]);
    if (c == '"') return at;
    if (c < 0x20) return std::string_view::npos;
    if (c != '\\') {
      ++at;
      continue;
    }
    if (at + 1 >= size) return std::string_view::npos;
    switch (data[at + 1]) {
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
        at += 2;
        break;
      case 'u': {
        if (at + 6 > size) return std::string_view::npos;
        const int unit = hexUnit(data + at + 2);
        if (unit < 0 || (unit >= 0xD800 && unit <= 0xDFFF)) return std::string_view::npos;
        at += 6;
        break;
      }
      default:
        return std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

std::string unescapeJsonString(std::string_view escaped) {
  std::string out(escaped.size(), '\0');  // an escape never grows: two characters or six give at most three bytes
  char* dst = out.data();
  const char* in = escaped.data();
  const char* const end = in + escaped.size();
  while (in < end) {
    const char* slash = static_cast<const char*>(std::memchr(in, '\\', static_cast<std::size_t>(end - in)));
    const char* runEnd = slash ? slash : end;
    std::memcpy(dst, in, static_cast<std::size_t>(runEnd - in));
    dst += runEnd - in;
    in = runEnd;
    if (!slash) break;
    if (end - in < 2) {  // not from scanJsonString: kept as it stands
      *dst++ = *in++;
      continue;
    }
    const char kind = in[1];
    in += 2;
    switch (kind) {
      case 'b': *dst++ = '\b'; break;
      case 'f': *dst++ = '\f'; break;
      case 'n': *dst++ = '\n'; break;
      case 'r': *dst++ = '\r'; break;
      case 't': *dst++ = '\t'; break;
      case 'u': {
        const int unit = end - in >= 4 ? hexUnit(in) : -1;
        if (unit < 0) {  // not from scanJsonString: kept as it stands
          *dst++ = '\\';
          *dst++ = 'u';
          break;
        }
        in += 4;
        if (unit < 0x80) {
          *dst++ = static_cast<char>(unit);
        } else if (unit < 0x800) {
          *dst++ = static_cast<char>(0xC0 | (unit >> 6));
          *dst++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else {
          *dst++ = static_cast<char>(0xE0 | (unit >> 12));
          *dst++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
          *dst++ = static_cast<char>(0x80 | (unit & 0x3F));
        }
        break;
      }
      default: *dst++ = kind; break;  // ", \ and /
    }
  }
  out.resize(static_cast<std::size_t>(dst - out.data()));
  return out;
}

}  // namespace webexec
