// Scanning and unescaping JSON string literals; a session's question set is one such literal of
// some hundred kilobytes, with an escaped quote every few characters.
#include "webexec/shared/json_text.h"

#include <emmintrin.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace webexec {
namespace {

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

// A bit for each quote, backslash and control character among the sixteen bytes at `data`.
inline unsigned specialMask(const char* data) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                                       _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes));
  return static_cast<unsigned>(_mm_movemask_epi8(special));
}

// The length of the escape at `at` (a backslash): 2 or 6, or 0 when it is bad or escapes a
// surrogate half.
std::size_t escapeLength(const char* data, std::size_t at, std::size_t size) {
  if (at + 1 >= size) return 0;
  switch (data[at + 1]) {
    case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
      return 2;
    case 'u': {
      if (at + 6 > size) return 0;
      const int unit = hexUnit(data + at + 2);
      return unit < 0 || (unit >= 0xD800 && unit <= 0xDFFF) ? 0 : 6;
    }
    default:
      return 0;
  }
}

}  // namespace

std::size_t scanJsonString(std::string_view text, std::size_t at) {
  constexpr std::size_t npos = std::string_view::npos;
  const char* data = text.data();
  const std::size_t size = text.size();
  // Sixteen bytes at a time: a mask of the quotes, backslashes and control characters among
  // them, whose bits are then taken in turn (an escape clears the bits of the characters it covers).
  while (at + 16 <= size) {
    unsigned mask = specialMask(data + at);
    const std::size_t base = at;
    at = base + 16;
    while (mask != 0) {
      const std::size_t pos = base + static_cast<std::size_t>(std::countr_zero(mask));
      const char c = data[pos];
      if (c == '"') return pos;
      if (c != '\\') return npos;
      const std::size_t length = escapeLength(data, pos, size);
      if (length == 0) return npos;
      const std::size_t next = pos + length;
      if (next - base >= 16) {
        at = next;
        break;
      }
      mask &= ~0u << (next - base);
    }
  }
  while (at < size) {
    const unsigned char c = static_cast<unsigned char>(data[at]);
    if (c == '"') return at;
    if (c < 0x20) return npos;
    if (c != '\\') {
      ++at;
      continue;
    }
    const std::size_t length = escapeLength(data, at, size);
    if (length == 0) return npos;
    at += length;
  }
  return npos;
}

void appendJsonEscaped(std::string& out, std::string_view text) {
  // Extra characters per byte: a quote or backslash gets one, a control character one (\n and the
  // like) or five (\u00XX).
  static constexpr auto kExtra = [] {
    std::array<unsigned char, 256> extra{};
    for (int c = 0; c < 0x20; ++c) extra[c] = 5;
    for (unsigned char c : {'\b', '\t', '\n', '\f', '\r', '"', '\\'}) extra[c] = 1;
    return extra;
  }();
  const char* data = text.data();
  const std::size_t size = text.size();
  // The output is sized once: the special bytes are found sixteen at a time and counted.
  std::size_t added = 0;
  std::size_t at = 0;
  for (; at + 16 <= size; at += 16) {
    unsigned mask = specialMask(data + at);
    for (; mask != 0; mask &= mask - 1) added += kExtra[static_cast<unsigned char>(data[at + std::countr_zero(mask)])];
  }
  for (; at < size; ++at) added += kExtra[static_cast<unsigned char>(data[at])];

  const std::size_t start = out.size();
  out.resize(start + size + added);
  char* dst = out.data() + start;
  // Runs of plain bytes are copied whole; only the special bytes are looked at one by one.
  std::size_t run = 0;  // start of the run not copied yet
  const auto escape = [&](std::size_t pos) {
    std::memcpy(dst, data + run, pos - run);
    dst += pos - run;
    run = pos + 1;
    const char c = data[pos];
    *dst++ = '\\';
    switch (c) {
      case '\b': *dst++ = 'b'; break;
      case '\t': *dst++ = 't'; break;
      case '\n': *dst++ = 'n'; break;
      case '\f': *dst++ = 'f'; break;
      case '\r': *dst++ = 'r'; break;
      case '"': case '\\': *dst++ = c; break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const auto byte = static_cast<unsigned char>(c);
        *dst++ = 'u';
        *dst++ = '0';
        *dst++ = '0';
        *dst++ = kHex[byte >> 4];
        *dst++ = kHex[byte & 0x0F];
      }
    }
  };
  if (added != 0) {
    for (at = 0; at + 16 <= size; at += 16) {
      for (unsigned mask = specialMask(data + at); mask != 0; mask &= mask - 1) escape(at + std::countr_zero(mask));
    }
    for (; at < size; ++at) {
      if (kExtra[static_cast<unsigned char>(data[at])] != 0) escape(at);
    }
  }
  std::memcpy(dst, data + run, size - run);
}

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  appendJsonEscaped(out, text);
  out += '"';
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
