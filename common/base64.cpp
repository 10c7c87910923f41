// Base64 encoding and forgiving decoding (characters outside the alphabet are skipped).
#include "common/base64.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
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

// Two characters for every twelve bits: a group of three bytes is two lookups.
constexpr std::array<char, 8192> makePairs() {
  std::array<char, 8192> pairs{};
  for (std::size_t i = 0; i < 4096; ++i) {
    pairs[2 * i] = kAlphabet[i >> 6];
    pairs[2 * i + 1] = kAlphabet[i & 0x3F];
  }
  return pairs;
}

constexpr std::array<char, 8192> kPairs = makePairs();

// One table per place in a group of four characters, each value already moved to where its six
// bits go in the three bytes as a little-endian word stores them: a group is four lookups ORed
// together. A character outside the alphabet sets the top byte, which no valid group reaches.
constexpr std::uint32_t kBad = 0xFF000000u;

constexpr std::array<std::array<std::uint32_t, 256>, 4> makePlaces() {
  std::array<std::array<std::uint32_t, 256>, 4> places{};
  for (std::size_t c = 0; c < 256; ++c) {
    const int value = kReverse[c];
    if (value < 0) {
      for (auto& place : places) place[c] = kBad;
      continue;
    }
    const auto v = static_cast<std::uint32_t>(value);
    places[0][c] = v << 2;                                 // byte 0, bits 7-2
    places[1][c] = (v >> 4) | ((v & 0x0F) << 12);          // byte 0, bits 1-0; byte 1, bits 7-4
    places[2][c] = ((v >> 2) << 8) | ((v & 0x03) << 22);   // byte 1, bits 3-0; byte 2, bits 7-6
    places[3][c] = v << 16;                                // byte 2, bits 5-0
  }
  return places;
}

constexpr std::array<std::array<std::uint32_t, 256>, 4> kPlaces = makePlaces();

// The three bytes of four characters as a little-endian word (top byte zero), or kBad set.
inline std::uint32_t decodeGroup(const unsigned char* in) {
  return kPlaces[0][in[0]] | kPlaces[1][in[1]] | kPlaces[2][in[2]] | kPlaces[3][in[3]];
}

inline void storeGroup(char* dst, std::uint32_t group) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(dst, &group, 4);  // the fourth byte is overwritten by the next group or cut off
  } else {
    dst[0] = static_cast<char>(group & 0xFF);
    dst[1] = static_cast<char>((group >> 8) & 0xFF);
    dst[2] = static_cast<char>((group >> 16) & 0xFF);
  }
}

// Encodes `size` bytes from `in` to `dst`. Each group of three bytes is read before its four
// characters are written, so the output may overlap the input as long as it starts at least
// (size + 2) / 3 bytes before it (as in base64EncodeTail).
void encodeInto(const unsigned char* in, std::size_t size, char* dst) {
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const std::uint32_t group = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    std::memcpy(dst, &kPairs[2 * (group >> 12)], 2);
    std::memcpy(dst + 2, &kPairs[2 * (group & 0xFFF)], 2);
    dst += 4;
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
  std::string out(text.size() / 4 * 3 + 3, '\0');  // room for the fourth byte of the last word stored
  char* dst = out.data();
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = in + text.size();
  // Whole groups of four alphabet characters, the common case, two groups at a time; the first
  // character outside the alphabet ("=", a line break) hands over to the careful loop below.
  while (end - in >= 8) {
    const std::uint32_t first = decodeGroup(in);
    const std::uint32_t second = decodeGroup(in + 4);
    if ((first | second) & kBad) break;
    storeGroup(dst, first);
    storeGroup(dst + 3, second);
    dst += 6;
    in += 8;
  }
  while (end - in >= 4) {
    const std::uint32_t group = decodeGroup(in);
    if (group & kBad) break;
    storeGroup(dst, group);
    dst += 3;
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
