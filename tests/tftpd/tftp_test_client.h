// A TFTP read client for the tests: loopback only, with hooks to drop an ACK or stay silent, and
// a record of everything the server sent (option answer, block numbers, retransmissions, errors).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "tftpd/packet.h"

namespace tftpd::test {

struct ClientRequest {
  std::string fileName;
  std::string mode = "octet";
  OptionList options = {};
  int dropAckOf = -1;      // the block number whose first ACK is not sent (0: the OACK's)
  bool neverAck = false;   // receive the first packet and its retransmissions, ACK nothing
  int silenceMs = 3000;    // how long the client waits for a packet before it gives up
  std::string source = {}; // the client's own address (another loopback address); empty: any
};

struct ClientResult {
  bool complete = false;                                      // the last (short) block arrived
  std::string data;
  std::optional<std::pair<std::uint16_t, std::string>> error;  // an error packet's code and text
  std::optional<OptionList> oack;
  std::size_t blocks = 0;          // data blocks taken in order
  std::size_t repeats = 0;         // packets that arrived again (retransmissions)
  bool numbersInOrder = true;      // each block number was the previous one + 1, modulo 65536
  std::chrono::steady_clock::duration firstReply{};  // from the request to the server's first packet
};

ClientResult fetch(std::uint16_t port, const ClientRequest& request);

// A UDP socket bound to `source` (dotted decimal) on a free port; closed with the object.
class ClientSocket {
 public:
  explicit ClientSocket(const std::string& source = "");
  ~ClientSocket();
  ClientSocket(const ClientSocket&) = delete;
  ClientSocket& operator=(const ClientSocket&) = delete;
  int fd() const { return m_fd; }
  // Sends to the server on 127.0.0.1:port.
  void sendToServer(std::uint16_t port, const std::string& packet) const;
  // The next packet from anyone; empty after `ms` of silence.
  std::string receive(int ms) const;

 private:
  int m_fd;
};

// Sends one raw packet to the server and returns the first reply (empty after a second of silence).
std::string exchange(std::uint16_t port, const std::string& packet);

std::string makeRequest(Opcode opcode, const std::string& fileName, const std::string& mode,
                        const OptionList& options = {});

}  // namespace tftpd::test
