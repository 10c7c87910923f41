// Base64 encoding and forgiving decoding (characters outside the alphabet are skipped).
#include "common/base64.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace common {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeReverse() {
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}

constexpr std::array<std::int8_t, 256> kReverse = makeReverse();

// Encodes `size` bytes from `in` to `dst`. Each group of three bytes is read before its four
// characters are written, so the output may overlap the input as long as it starts at least
// (size + 2) / 3 bytes before it (as in base64EncodeTail).
void encodeInto(const unsigned char* in, std::size_t size, char* dst) {
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const std::uint32_t group = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    *dst++ = kAlphabet[(group >> 18) & 0x3F];
    *dst++ = kAlphabet[(group >> 12) & 0x3F];
    *dst++ = kAlphabet[(group >> 6) & 0x3F];
    *dst++ = kAlphabet[group & 0x3F];
  }
  const std::size_t rest = size - i;
  if (rest == 0) return;
  std::uint32_t group = in[i] << 16;
  if (rest == 2) group |= in[i + 1] << 8;
  *dst++ = kAlphabet[(group >> 18) & 0x3F];
  *dst++ = kAlphabet[(group >> 12) & 0x3F];
  *dst++ = rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
  *dst = '=';
}

}  // namespace

// Both directions write into a buffer sized up front: these run over whole session files on
// every request, and per-character appends cost several times as much.
std::string base64Encode(std::string_view bytes) {
  std::string out(base64EncodedSize(bytes.size()), '\0');
  encodeInto(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data());
  return out;
}

void base64EncodeAppend(std::string& out, std::string_view bytes) {
  const std::size_t at = out.size();
  out.resize(at + base64EncodedSize(bytes.size()));
  encodeInto(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data() + at);
}

void base64EncodeTail(std::string& buffer, std::size_t bytes) {
  if (buffer.size() != base64EncodedSize(bytes)) throw std::invalid_argument("base64EncodeTail: wrong buffer size");
  char* out = buffer.data();
  encodeInto(reinterpret_cast<const unsigned char*>(out + buffer.size() - bytes), bytes, out);
}

std::string base64Decode(std::string_view text) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  char* dst = out.data();
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = in + text.size();
  // Whole groups of four alphabet characters, the common case, without per-character tests.
  while (end - in >= 4) {
    const int a = kReverse[in[0]], b = kReverse[in[1]], c = kReverse[in[2]], d = kReverse[in[3]];
    if ((a | b | c | d) < 0) break;
    const std::uint32_t group = (a << 18) | (b << 12) | (c << 6) | d;
    *dst++ = static_cast<char>(group >> 16);
    *dst++ = static_cast<char>((group >> 8) & 0xFF);
    *dst++ = static_cast<char>(group & 0xFF);
    in += 4;
  }
  std::uint32_t bits = 0;
  int count = 0;  // six-bit values gathered in `bits`
  for (unsigned char c : std::string_view(reinterpret_cast<const char*>(in), static_cast<std::size_t>(end - in))) {
    const int value = kReverse[c];
    if (value < 0) continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    if (++count < 4) continue;
    *dst++ = static_cast<char>((bits >> 16) & 0xFF);
    *dst++ = static_cast<char>((bits >> 8) & 0xFF);
    *dst++ = static_cast<char>(bits & 0xFF);
    bits = 0;
    count = 0;
  }
  if (count == 2) {
    *dst++ = static_cast<char>((bits >> 4) & 0xFF);
  } else if (count == 3) {
    *dst++ = static_cast<char>((bits >> 10) & 0xFF);
    *dst++ = static_cast<char>((bits >> 2) & 0xFF);
  }
  out.resize(static_cast<std::size_t>(dst - out.data()));
  return out;
}

}  // namespace common
