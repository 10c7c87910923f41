// Option negotiation: each option is taken once (its first appearance), unknown or unusable
// values are left out of the answer so that the client falls back to the protocol's defaults.
#include "tftpd/options.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace tftpd {
namespace {

std::optional<std::uint64_t> readNumber(const std::string& text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

Negotiated negotiate(const OptionList& requested, std::size_t maxBlockSize, std::optional<std::uint64_t> fileSize) {
  Negotiated result;
  bool seenBlockSize = false, seenSize = false, seenTimeout = false;
  maxBlockSize = std::clamp(maxBlockSize, kMinBlockSize, kMaxBlockSize);
  for (const auto& [name, value] : requested) {
    auto number = readNumber(value);
    if (name == "blksize" && !seenBlockSize) {
      seenBlockSize = true;
      if (!number || *number < kMinBlockSize) continue;
      result.blockSize = static_cast<std::size_t>(std::min<std::uint64_t>(*number, maxBlockSize));
      result.acknowledged.emplace_back(name, std::to_string(result.blockSize));
    } else if (name == "tsize" && !seenSize) {
      seenSize = true;
      // An empty file's size is left out: curl takes "tsize 0" in an OACK for a broken answer
      // and aborts, while leaving an option out is always allowed.
      if (!number || !fileSize || *fileSize == 0) continue;
      result.acknowledged.emplace_back(name, std::to_string(*fileSize));
    } else if (name == "timeout" && !seenTimeout) {
      seenTimeout = true;
      if (!number || *number < 1 || *number > 255) continue;
      result.timeoutSeconds = static_cast<int>(*number);
      result.acknowledged.emplace_back(name, std::to_string(*number));
    }
  }
  return result;
}

}  // namespace tftpd
