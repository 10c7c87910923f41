// CRC-32 (zlib), MD5, SHA-1 and SHA-256 (Nettle), and upper-case hexadecimal encoding.
#include "common/digest.h"

#include "common/log.h"
#include "common/profile.h"
#include "common/text.h"

#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>
#include <zlib.h>

#include <exception>

namespace common {
namespace {

// Decimal text of the zlib CRC-32 over the whole text; an empty text gives "0".
std::string crc32Decimal(std::string_view text) {
  // A null buffer makes crc32_z return its starting value, which the next call extends over the
  // text.
  uLong crc = ::crc32_z(0L, Z_NULL, 0);
  crc = ::crc32_z(crc, reinterpret_cast<const Bytef*>(text.data()), text.size());
  // uLong may be wider than 32 bits, so the value is narrowed before being printed as unsigned
  // decimal.
  return std::to_string(static_cast<std::uint32_t>(crc));
}

// One Nettle hash run over the whole text; Ctx/init/update/digest are the algorithm's functions.
template <typename Ctx, std::size_t Size>
std::string nettleDigest(std::string_view text, void (*init)(Ctx*), void (*update)(Ctx*, size_t, const uint8_t*),
                         void (*digest)(Ctx*, size_t, uint8_t*)) {
  Ctx ctx;
  init(&ctx);
  update(&ctx, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
  // Sized to the full digest, so digest fills exactly Size bytes.
  std::string out(Size, '\0');
  digest(&ctx, Size, reinterpret_cast<uint8_t*>(out.data()));
  return out;
}

std::string lowerHex(std::string_view bytes) { return hexEncode(bytes, HexLetters::Lower); }

}  // namespace

std::string getHash(int kind, std::string_view text, bool raw) {
  try {
    std::string digest;
    switch (kind) {
      case kCrc32:
        // CRC-32 returns here directly, so `raw` has no effect for this kind.
        return crc32Decimal(text);
      case kMd5:
        digest = nettleDigest<md5_ctx, MD5_DIGEST_SIZE>(text, md5_init, md5_update, md5_digest);
        break;
      case kSha1:
        digest = nettleDigest<sha1_ctx, SHA1_DIGEST_SIZE>(text, sha1_init, sha1_update, sha1_digest);
        break;
      case kSha256:
        digest = nettleDigest<sha256_ctx, SHA256_DIGEST_SIZE>(text, sha256_init, sha256_update, sha256_digest);
        break;
      default:
        // Unknown kinds give an empty string without a log line.
        return {};
    }
    // Hex doubles the length: a 16-byte MD5 digest becomes 32 characters.
    return raw ? digest : lowerHex(digest);
  } catch (const std::exception& e) {
    // A thrown exception ends as an empty result plus a log line.
    doLog(std::string(logPrefix()) + "getHash(1) Exception: " + e.what());
    return {};
  }
}

std::string getHexEncode(std::string_view text) {
  try {
    return hexEncode(text, HexLetters::Upper);
  } catch (const std::exception& e) {
    doLog(std::string(logPrefix()) + "getHexEncode Exception: " + e.what());
    return {};
  }
}

}  // namespace common
