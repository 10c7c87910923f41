// The send loop of a read transfer. Block numbers are 16 bits and roll over from 65535 to 0,
// which is what PXE clients expect of files longer than 65535 blocks. A duplicate ACK is
// ignored rather than answered, so that one delayed packet does not double the traffic for the
// rest of the transfer (the "Sorcerer's Apprentice" fault of RFC 1350).
#include "tftpd/transfer.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace tftpd {
namespace {

int remainingMs(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

Transfer::Transfer(UniqueFd socket, const sockaddr_in& peer, BlockReader reader, const Negotiated& options,
                   const Timing& timing, int stopFd)
    : m_socket(std::move(socket)),
      m_peer(peer),
      m_reader(std::move(reader)),
      m_blockSize(options.blockSize),
      m_oack(options.acknowledged.empty() ? std::string() : makeOack(options.acknowledged)),
      m_timeout(options.timeoutSeconds ? std::chrono::milliseconds(*options.timeoutSeconds * 1000)
                                       : timing.retransmitTimeout),
      m_ackWaitLimit(timing.ackWaitLimit),
      m_maxTries(timing.maxTries < 1 ? 1 : timing.maxTries),
      m_stopFd(stopFd),
      m_packets(2 * (kHeaderSize + options.blockSize)) {}

void Transfer::run() {
  // A connected socket: the route is looked up once, not per packet, and the kernel keeps other
  // senders' packets away from this transfer (they get "port unreachable").
  if (::connect(m_socket.get(), reinterpret_cast<const sockaddr*>(&m_peer), sizeof m_peer) != 0) return;
  char* current = m_packets.data();
  char* next = current + kHeaderSize + m_blockSize;
  // With options the client confirms the OACK with ACK 0 before the first data block.
  if (!m_oack.empty()) send(m_oack.data(), m_oack.size());
  long size = m_reader.read(current + kHeaderSize, m_blockSize);
  if (!m_oack.empty() && awaitAck(m_oack.data(), m_oack.size(), 0) != Outcome::Acked) return;
  for (std::uint16_t block = 1;; ++block) {  // wraps from 65535 to 0
    if (size < 0) {
      sendError(ErrorCode::NotDefined, "Read error");
      return;
    }
    std::size_t packetSize = kHeaderSize + static_cast<std::size_t>(size);
    putDataHeader(current, block);
    send(current, packetSize);
    // A short (or empty) block ends the file. Otherwise the next block is read while the client
    // handles this one, so that its ACK is answered at once.
    bool last = static_cast<std::size_t>(size) < m_blockSize;
    long nextSize = last ? 0 : m_reader.read(next + kHeaderSize, m_blockSize);
    if (awaitAck(current, packetSize, block) != Outcome::Acked || last) return;
    std::swap(current, next);
    size = nextSize;
  }
}

void Transfer::send(const char* packet, std::size_t size) {
  // A failed send counts like a lost packet: the retransmission retries it.
  ::send(m_socket.get(), packet, size, MSG_NOSIGNAL);
}

Transfer::Outcome Transfer::awaitAck(const char* packet, std::size_t size, std::uint16_t block) {
  auto limit = std::chrono::steady_clock::now() + m_ackWaitLimit;
  for (int sent = 1;; ++sent) {
    switch (waitForAck(block, std::min(std::chrono::steady_clock::now() + m_timeout, limit))) {
      case Wait::Acked:
        return Outcome::Acked;
      case Wait::Ended:
        return Outcome::GaveUp;
      case Wait::TimedOut:
        if (sent >= m_maxTries || std::chrono::steady_clock::now() >= limit) return Outcome::GaveUp;
        send(packet, size);
        break;
    }
  }
}

Transfer::Wait Transfer::waitForAck(std::uint16_t block, std::chrono::steady_clock::time_point deadline) {
  char buffer[1024];
  for (;;) {
    pollfd fds[2] = {{m_socket.get(), POLLIN, 0}, {m_stopFd, POLLIN, 0}};
    int ready = ::poll(fds, 2, remainingMs(deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Wait::Ended;
    }
    if (fds[1].revents != 0) return Wait::Ended;
    if (ready == 0) return Wait::TimedOut;
    // An ICMP error queued by the kernel (the client's port closed) also shows here as a failed
    // receive; the client may still come back, so it counts as nothing received.
    ssize_t n = ::recv(m_socket.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0) continue;
    std::span<const char> packet(buffer, static_cast<std::size_t>(n));
    if (auto ack = parseAck(packet)) {
      if (*ack == block) return Wait::Acked;
      continue;  // an older block's ACK: ignored
    }
    if (parseError(packet)) return Wait::Ended;  // the client gave up (or refused the options)
    // Anything else from the client is ignored; its ACK may still come.
  }
}

void Transfer::sendError(ErrorCode code, const char* text) {
  std::string packet = makeError(code, text);
  ::send(m_socket.get(), packet.data(), packet.size(), MSG_NOSIGNAL);
}

}  // namespace tftpd
