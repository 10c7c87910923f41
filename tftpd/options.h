// Option negotiation for read requests: blksize (RFC 2348), tsize and timeout (RFC 2349).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "tftpd/packet.h"

namespace tftpd {

constexpr std::size_t kDefaultBlockSize = 512;
constexpr std::size_t kMinBlockSize = 8;
constexpr std::size_t kMaxBlockSize = 65464;

// What a read transfer runs with, and the options that go back in the OACK (empty: no OACK).
struct Negotiated {
  std::size_t blockSize = kDefaultBlockSize;
  std::optional<int> timeoutSeconds;  // between tries; the whole wait is bounded by Timing::ackWaitLimit
  OptionList acknowledged;
};

// Accepts the options that the server supports with values it can honour and drops the rest,
// as RFC 2347 lets a server do. A block size above `maxBlockSize` is lowered to it. The transfer
// size is answered only when known (`fileSize`, octet mode: netascii changes the size on the way)
// and not zero.
Negotiated negotiate(const OptionList& requested, std::size_t maxBlockSize, std::optional<std::uint64_t> fileSize);

}  // namespace tftpd
