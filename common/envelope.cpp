// The transcode envelope: seals a text with SHA-1(text + key) and a random byte shift, and opens
// it again only when the digest matches.
#include "common/envelope.h"

#include "common/base64.h"
#include "common/log.h"
#include "common/profile.h"
#include "common/random.h"
#include "common/text.h"

#include <nettle/sha1.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace common {
namespace {

constexpr std::size_t kDigestSize = 20;
constexpr std::size_t kHeaderSize = kDigestSize + 2;

// The work under way when a failure happens; the log line names its number, which differs
// between the console and the CGI programs.
enum class Step { kEncode, kDecode, kLength, kDigest, kShift, kData, kCheck };

int stepNumber(Step step) {
  const bool console = profile().console;
  switch (step) {
    case Step::kEncode: return console ? 10 : 1000;
    case Step::kDecode: return console ? 20 : 2000;
    case Step::kLength: return console ? 30 : 2000;
    case Step::kDigest: return console ? 40 : 2010;
    case Step::kShift: return console ? 50 : 2010;
    case Step::kData: return console ? 60 : 2020;
    case Step::kCheck: return console ? 70 : 2030;
  }
  return 0;
}

// The one- or two-character shift text as a number; throws when it is not hexadecimal.
int parseShift(std::string_view text) {
  int value = 0;
  for (char c : text) {
    const int digit = hexDigitValue(c);
    if (digit < 0) throw std::invalid_argument("\"" + std::string(text) + "\" is not a valid hexadecimal number");
    value = value * 16 + digit;
  }
  return value;
}

// The byte that every byte is moved by: only the shift modulo 256 matters, and unsigned
// arithmetic wraps the way a byte does.
unsigned char shiftDelta(int shift, bool add) {
  const unsigned offset = static_cast<unsigned>(shift) & 0xFFu;
  return static_cast<unsigned char>(add ? offset : 256u - offset);
}

// `out` may be `in` (shifting in place). Eight bytes at a time: each byte gets `delta` added
// modulo 256 without a carry into its neighbour (the low seven bits are added apart from the top
// bit, which is then set by exclusive or). Session files pass through here on every request.
void shiftBytes(const char* in, std::size_t size, unsigned char delta, char* out) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr std::uint64_t kTop = 0x8080808080808080ull;
  const std::uint64_t spread = 0x0101010101010101ull * delta;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, in + i, 8);
    word = ((word & kLow7) + (spread & kLow7)) ^ ((word ^ spread) & kTop);
    std::memcpy(out + i, &word, 8);
  }
  for (; i < size; ++i) out[i] = static_cast<char>(static_cast<unsigned char>(in[i]) + delta);
}

// The envelope's text is sealed and opened in one buffer each way: these run over whole
// session files on every request, and each full-size copy is fresh memory to fault in.

bool seal(const std::string& text, const std::string& key, std::string& result) {
  const int shift = 10 + drawRandom(141);
  // The digest, the shift and the shifted text are laid out at the end of the output buffer
  // and Base64-encoded over it from the front.
  const std::size_t rawSize = kHeaderSize + text.size();
  std::string sealed(base64EncodedSize(rawSize), '\0');
  auto* raw = reinterpret_cast<std::uint8_t*>(sealed.data() + sealed.size() - rawSize);
  sha1_ctx sha1;
  sha1_init(&sha1);
  sha1_update(&sha1, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
  sha1_update(&sha1, key.size(), reinterpret_cast<const std::uint8_t*>(key.data()));
  sha1_digest(&sha1, kDigestSize, raw);
  std::string hex;
  appendHexByte(hex, static_cast<unsigned char>(shift & 0xFF), HexLetters::Upper);
  std::memcpy(raw + kDigestSize, hex.data(), 2);
  shiftBytes(text.data(), text.size(), shiftDelta(shift, true), reinterpret_cast<char*>(raw + kHeaderSize));
  base64EncodeTail(sealed, rawSize);
  result = std::move(sealed);
  return true;
}

bool open(const std::string& text, const std::string& key, std::string& result, Step& step) {
  step = Step::kDecode;
  std::string raw = base64Decode(text);
  step = Step::kLength;
  if (raw.size() <= kDigestSize) return false;
  step = Step::kDigest;
  std::uint8_t stored[kDigestSize];
  std::memcpy(stored, raw.data(), kDigestSize);
  step = Step::kShift;
  const int shift = parseShift(std::string_view(raw).substr(kDigestSize, 2));
  step = Step::kData;
  // Unshift in place and hash each block while it is still in the cache.
  const unsigned char delta = shiftDelta(shift, false);
  sha1_ctx sha1;
  sha1_init(&sha1);
  constexpr std::size_t kBlock = 64 * 1024;
  for (std::size_t at = kHeaderSize; at < raw.size(); at += kBlock) {
    const std::size_t size = std::min(kBlock, raw.size() - at);
    shiftBytes(raw.data() + at, size, delta, raw.data() + at);
    sha1_update(&sha1, size, reinterpret_cast<const std::uint8_t*>(raw.data() + at));
  }
  sha1_update(&sha1, key.size(), reinterpret_cast<const std::uint8_t*>(key.data()));
  std::uint8_t digest[kDigestSize];
  sha1_digest(&sha1, kDigestSize, digest);
  step = Step::kCheck;
  if (std::memcmp(digest, stored, kDigestSize) != 0) return false;
  raw.erase(0, std::min(kHeaderSize, raw.size()));
  result = std::move(raw);
  return true;
}

}  // namespace

bool getStrTranscode(const std::string& text, const std::string& key, bool encode, std::string& result) {
  Step step = Step::kEncode;
  try {
    if (encode) return seal(text, key, result);
    return open(text, key, result, step);
  } catch (const std::exception& e) {
    doLog(std::string(logPrefix()) + "getStrTranscode Exception(" + std::to_string(stepNumber(step)) + "): " + e.what());
    return false;
  }
}

std::string getStrShift(int shift, bool add, std::string_view text) {
  try {
    std::string out(text.size(), '\0');
    shiftBytes(text.data(), text.size(), shiftDelta(shift, add), out.data());
    return out;
  } catch (const std::exception& e) {
    doLog(std::string(logPrefix()) + "getStrShift Exception: " + e.what());
    return {};
  }
}

}  // namespace common
