// The transcode envelope: seals a text with SHA-1(text + key) and a random byte shift, and opens
// it again only when the digest matches.
#include "common/envelope.h"

#include "common/base64.h"
#include "common/digest.h"
#include "common/log.h"
#include "common/profile.h"
#include "common/random.h"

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

std::string shiftHex(int shift) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(shift >> 4) & 0x0F], kDigits[shift & 0x0F]};
}

bool seal(const std::string& text, const std::string& key, std::string& result) {
  reseedFromTick();
  const int shift = 10 + drawRandom(141);
  const std::string digest = getHash(kSha1, text + key, true);
  if (digest.size() != kDigestSize) throw std::runtime_error("SHA-1 digest unavailable");
  result = base64Encode(digest + shiftHex(shift) + getStrShift(shift, true, text));
  return true;
}

bool open(const std::string& text, const std::string& key, std::string& result, Step& step) {
  step = Step::kDecode;
  const std::string raw = base64Decode(text);
  step = Step::kLength;
  if (raw.size() <= kDigestSize) return false;
  step = Step::kDigest;
  const std::string_view stored = std::string_view(raw).substr(0, kDigestSize);
  step = Step::kShift;
  const int shift = parseShift(std::string_view(raw).substr(kDigestSize, 2));
  step = Step::kData;
  std::string data = raw.size() > kHeaderSize ? getStrShift(shift, false, std::string_view(raw).substr(kHeaderSize)) : "";
  step = Step::kCheck;
  if (getHash(kSha1, data + key, true) != stored) return false;
  result = std::move(data);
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
    // Only the shift modulo 256 matters; unsigned arithmetic wraps the way a byte does.
    const unsigned offset = static_cast<unsigned>(shift) & 0xFFu;
    const unsigned char delta = static_cast<unsigned char>(add ? offset : 256u - offset);
    std::string out(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
      out[i] = static_cast<char>(static_cast<unsigned char>(text[i]) + delta);
    }
    return out;
  } catch (const std::exception& e) {
    doLog(std::string(logPrefix()) + "getStrShift Exception: " + e.what());
    return {};
  }
}

}  // namespace common
