// The two fixed 20-byte envelope keys, read from the web root's conf/keys.conf when present
// (lines identCacheKey=<40 hex digits>, sessionFileKey=<40 hex digits>), built-in values otherwise.
#pragma once

#include <string>

namespace common {

struct EnvelopeKeys {
  std::string identCacheKey;   // 20 raw bytes
  std::string sessionFileKey;  // 20 raw bytes
};

// Reads `<webRoot>/conf/keys.conf`; a missing file or a malformed line keeps that key's default.
EnvelopeKeys loadEnvelopeKeys(const std::string& webRoot);

// The defaults, as raw bytes.
EnvelopeKeys defaultEnvelopeKeys();

}  // namespace common
