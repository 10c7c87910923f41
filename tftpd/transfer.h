// One read transfer: sends a file block by block from its own socket and waits for each
// acknowledgement, retransmitting on time-out a bounded number of times within a bounded time.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "tftpd/block_reader.h"
#include "tftpd/options.h"
#include "platform/unique_fd.h"

namespace tftpd {

using platform::UniqueFd;

struct Timing {
  std::chrono::milliseconds retransmitTimeout{1000};  // when the client asks for none
  int maxTries = 5;                                   // sends of one packet before giving up
  // The longest wait for one packet's acknowledgement, all its retransmissions together: a client
  // may ask for 255 s between tries, but one that never answers frees its transfer after this.
  std::chrono::milliseconds ackWaitLimit{30000};
};

class Transfer {
 public:
  // `socket` is bound to the server's address for this client; `stopFd` becomes readable when
  // the server stops. Everything the transfer needs is allocated here, on the caller's thread.
  Transfer(UniqueFd socket, const sockaddr_in& peer, BlockReader reader, const Negotiated& options,
           const Timing& timing, int stopFd);

  // Runs the transfer to its end: the last block acknowledged, the client gone or an error.
  void run();

 private:
  enum class Outcome { Acked, GaveUp };
  enum class Wait { Acked, TimedOut, Ended };

  void send(const char* packet, std::size_t size);
  // Waits for the ACK of `block`, sending `packet` again on each time-out while tries are left.
  Outcome awaitAck(const char* packet, std::size_t size, std::uint16_t block);
  Wait waitForAck(std::uint16_t block, std::chrono::steady_clock::time_point deadline);
  void sendError(ErrorCode code, const char* text);

  UniqueFd m_socket;
  sockaddr_in m_peer;
  BlockReader m_reader;
  std::size_t m_blockSize;
  std::string m_oack;
  std::chrono::milliseconds m_timeout;
  std::chrono::milliseconds m_ackWaitLimit;
  int m_maxTries;
  int m_stopFd;
  std::vector<char> m_packets;  // two data packets: the one in flight and the next one
};

}  // namespace tftpd
