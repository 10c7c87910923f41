// The send loop of a read transfer. Block numbers are 16 bits and roll over from 65535 to 0,
// which is what PXE clients expect of files longer than 65535 blocks. A duplicate ACK is
// ignored rather than answered, so that one delayed packet does not double the traffic for the
// rest of the transfer (the "Sorcerer's Apprentice" fault of RFC 1350).
#include "tftpd/transfer.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace tftpd {
namespace {

bool samePeer(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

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
      m_maxTries(timing.maxTries < 1 ? 1 : timing.maxTries),
      m_stopFd(stopFd),
      m_packet(kHeaderSize + options.blockSize) {}

void Transfer::run() {
  // With options the client confirms the OACK with ACK 0 before the first data block.
  if (!m_oack.empty() && sendUntilAcked(m_oack.data(), m_oack.size(), 0) != Outcome::Acked) return;
  std::uint16_t block = 1;
  for (;;) {
    long size = m_reader.read(m_packet.data() + kHeaderSize, m_blockSize);
    if (size < 0) {
      sendError(ErrorCode::NotDefined, "Read error");
      return;
    }
    putDataHeader(m_packet.data(), block);
    if (sendUntilAcked(m_packet.data(), kHeaderSize + static_cast<std::size_t>(size), block) != Outcome::Acked) return;
    if (static_cast<std::size_t>(size) < m_blockSize) return;  // a short (or empty) block ends the file
    ++block;  // wraps from 65535 to 0
  }
}

Transfer::Outcome Transfer::sendUntilAcked(const char* packet, std::size_t size, std::uint16_t block) {
  for (int attempt = 0; attempt < m_maxTries; ++attempt) {
    // A failed send counts like a lost packet: the retransmission retries it.
    ::sendto(m_socket.get(), packet, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&m_peer), sizeof m_peer);
    switch (waitForAck(block, std::chrono::steady_clock::now() + m_timeout)) {
      case Wait::Acked:
        return Outcome::Acked;
      case Wait::Ended:
        return Outcome::GaveUp;
      case Wait::TimedOut:
        break;
    }
  }
  return Outcome::GaveUp;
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
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    ssize_t n = ::recvfrom(m_socket.get(), buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                           &fromLen);
    if (n < 0) continue;  // nothing after all (or a transient error): wait on
    std::span<const char> packet(buffer, static_cast<std::size_t>(n));
    if (!samePeer(from, m_peer)) {
      // A stray packet does not disturb the transfer; its sender learns that it went astray.
      std::string error = makeError(ErrorCode::UnknownTransferId, "Unknown transfer ID");
      ::sendto(m_socket.get(), error.data(), error.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&from),
               fromLen);
      continue;
    }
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
  ::sendto(m_socket.get(), packet.data(), packet.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&m_peer),
           sizeof m_peer);
}

}  // namespace tftpd
