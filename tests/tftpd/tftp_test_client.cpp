// The test client: a plain RFC 1350 / 2347 reader on 127.0.0.1.
#include "tftp_test_client.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <span>
#include <stdexcept>

namespace tftpd::test {
namespace {

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

void sendTo(int fd, const sockaddr_in& to, const std::string& packet) {
  ::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// The block number follows opcode 4 big-endian: block 258 gives the bytes 1 and 2.
std::string ack(std::uint16_t block) {
  std::string packet("\0\4\0\0", 4);
  packet[2] = static_cast<char>(block >> 8);
  packet[3] = static_cast<char>(block & 0xFF);
  return packet;
}

// One packet and its sender; empty after `ms` of silence.
std::string receive(int fd, sockaddr_in& from, int ms) {
  // poll waits at most ms, so an idle server yields the empty string instead of blocking.
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, ms) <= 0) return {};
  std::string buffer(65536 + 4, '\0');
  socklen_t length = sizeof from;
  ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
  // A failed receive becomes an empty packet, which callers read as silence.
  buffer.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return buffer;
}

}  // namespace

ClientSocket::ClientSocket(const std::string& source) : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
  if (m_fd < 0) throw std::runtime_error("no socket");
  // With no source the socket stays unbound, and the first sendto gives it a free port.
  if (source.empty()) return;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  if (::inet_pton(AF_INET, source.c_str(), &local.sin_addr) != 1 ||
      ::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    ::close(m_fd);
    throw std::runtime_error("cannot bind the client to " + source);
  }
}

ClientSocket::~ClientSocket() { ::close(m_fd); }

void ClientSocket::sendToServer(std::uint16_t port, const std::string& packet) const {
  sendTo(m_fd, loopback(port), packet);
}

std::string ClientSocket::receive(int ms) const {
  sockaddr_in from{};
  return tftpd::test::receive(m_fd, from, ms);
}

// A zero byte comes first, then the opcode as one byte, which fits opcodes below 256. After it
// come the name, the mode and each option's name and value, each closed by a zero.
std::string makeRequest(Opcode opcode, const std::string& fileName, const std::string& mode,
                        const OptionList& options) {
  std::string packet("\0", 1);
  packet.push_back(static_cast<char>(opcode));
  for (const std::string& text : {fileName, mode}) packet.append(text).push_back('\0');
  for (const auto& [name, value] : options) packet.append(name).append(1, '\0').append(value).push_back('\0');
  return packet;
}

std::string exchange(std::uint16_t port, const std::string& packet) {
  ClientSocket socket;
  socket.sendToServer(port, packet);
  return socket.receive(1000);
}

ClientResult fetch(std::uint16_t port, const ClientRequest& request) {
  // Binding to source lets a test make the request come from a chosen loopback address.
  ClientSocket socket(request.source);
  auto requested = std::chrono::steady_clock::now();
  socket.sendToServer(port, makeRequest(Opcode::Rrq, request.fileName, request.mode, request.options));
  ClientResult result;
  std::size_t blockSize = 512;
  std::uint16_t expected = 1;
  bool dropped = false;
  std::optional<sockaddr_in> server;
  for (;;) {
    sockaddr_in from{};
    // Silence ends the fetch with whatever was gathered, so an incomplete result marks a stalled
    // or refused transfer.
    std::string packet = receive(socket.fd(), from, request.silenceMs);
    if (packet.empty()) return result;
    // The first reply's address is kept and every ACK goes there, because a TFTP server answers
    // from a new port, not the one the request went to.
    if (!server) {
      server = from;
      result.firstReply = std::chrono::steady_clock::now() - requested;
    }
    std::span<const char> bytes(packet.data(), packet.size());
    if (auto error = parseError(bytes)) {
      result.error = error;
      return result;
    }
    if (opcodeOf(bytes) == static_cast<std::uint16_t>(Opcode::Oack)) {
      if (result.oack) {
        ++result.repeats;
      } else {
        result.oack = OptionList{};
        // The OACK has the request's layout after its opcode: name/value pairs.
        std::string body = packet.substr(2);
        std::size_t at = 0;
        while (at < body.size()) {
          // c_str() plus an offset reads up to the next zero, so each name or value stops at its
          // terminator. A value missing at the end becomes empty.
          std::string name = body.c_str() + at;
          at += name.size() + 1;
          std::string value = at < body.size() ? body.c_str() + at : "";
          at += value.size() + 1;
          result.oack->emplace_back(name, value);
          // A negotiated block size changes which block counts as short and so ends the transfer.
          if (name == "blksize") blockSize = std::stoul(value);
        }
      }
      if (request.neverAck) continue;
      // With dropAckOf 0, the first OACK goes unanswered. An OACK that arrives again is counted in
      // repeats and then acknowledged.
      if (request.dropAckOf == 0 && !dropped) {
        dropped = true;
        continue;
      }
      sendTo(socket.fd(), *server, ack(0));
      continue;
    }
    if (opcodeOf(bytes) != static_cast<std::uint16_t>(Opcode::Data) || packet.size() < 4) continue;
    std::uint16_t block = static_cast<std::uint16_t>((static_cast<unsigned char>(packet[2]) << 8) |
                                                     static_cast<unsigned char>(packet[3]));
    // A block other than the expected one is a repeat. numbersInOrder stays true only when it is
    // the previous block again.
    if (block != expected) {
      ++result.repeats;
      if (block != static_cast<std::uint16_t>(expected - 1)) result.numbersInOrder = false;
    } else {
      ++result.blocks;
      result.data.append(packet, 4);
      ++expected;
      // A block shorter than the block size is the last one. For example, 42000 bytes at 512
      // arrive as 82 full blocks and a final 16-byte block, and an empty data block is short too.
      if (packet.size() - 4 < blockSize) result.complete = true;
    }
    if (request.neverAck) continue;
    // The first ACK of block dropAckOf is skipped. A resent copy of that block lands in the repeat
    // branch above and is acknowledged.
    if (static_cast<int>(block) == request.dropAckOf && !dropped) {
      dropped = true;
      continue;
    }
    sendTo(socket.fd(), *server, ack(block));
    // The fetch stops after acknowledging the last block, unless an ACK it was told to drop is
    // still pending. In that case it keeps listening until silence.
    if (result.complete && (request.dropAckOf < 0 || dropped)) return result;
  }
}

}  // namespace tftpd::test
