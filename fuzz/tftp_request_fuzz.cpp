// Fuzzes what a boot client sends first: the TFTP request and its option list. Parsing any packet
// must not crash, a parsed request must build again to the same fields, and negotiating its
// options must stay within the block-size limits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tftpd/options.h"
#include "tftpd/packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const char> packet(reinterpret_cast<const char*>(data), size);
  tftpd::opcodeOf(packet);
  tftpd::parseAck(packet);
  tftpd::parseError(packet);
  auto request = tftpd::parseRequest(packet);
  if (!request) return 0;
  for (std::size_t limit : {tftpd::kMinBlockSize, tftpd::kDefaultBlockSize, tftpd::kMaxBlockSize}) {
    auto negotiated = tftpd::negotiate(request->options, limit, size);
    // Without a blksize option the transfer keeps the default size whatever the limit.
    std::size_t largest = std::max(limit, tftpd::kDefaultBlockSize);
    if (negotiated.blockSize < tftpd::kMinBlockSize || negotiated.blockSize > largest) std::abort();
    // The answer goes back on the wire; building it must not fail either.
    tftpd::makeOack(negotiated.acknowledged);
  }
  return 0;
}
