// The transcode envelope: Base64 of SHA-1(data + key), a two-digit hex shift and the shifted data.
#pragma once

#include <string>
#include <string_view>

namespace common {

// encode=true seals `text` with `key`; encode=false opens an envelope. `result` is written only
// on success, so it may be the same object as `text`.
bool getStrTranscode(const std::string& text, const std::string& key, bool encode, std::string& result);

// Every byte plus (add) or minus the shift, modulo 256.
std::string getStrShift(int shift, bool add, std::string_view text);

}  // namespace common
