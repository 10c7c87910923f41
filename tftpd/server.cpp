// The listener. Each transfer gets a socket of its own on an ephemeral port (its transfer ID),
// bound to the local address that the request came in on, so that a client on a host with
// several addresses (or one that broadcast its request) hears from the address it expects.
#include "tftpd/server.h"

#include "tftpd/packet.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tftpd {
namespace {

constexpr std::size_t kMaxPacket = 65536;

std::string addressText(const in_addr& address) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

// A requested name as a log line shows it: bytes outside printable ASCII become "?", so that a
// client cannot start a line of its own in the log.
std::string printable(std::string text) {
  for (char& c : text) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return text;
}

void sendFrom(int fd, const sockaddr_in& to, const std::string& packet) {
  // A lost reply is what UDP allows; the client retries its request.
  ::sendto(fd, packet.data(), packet.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// A UDP socket on an ephemeral port of `localAddress`; invalid when none can be made.
UniqueFd transferSocket(const in_addr& localAddress) {
  UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return fd;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr = localAddress;
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) fd.close();
  return fd;
}

}  // namespace

Server::Server(Settings settings, ReadHandler onRead, RefusalHandler onRefused, LogSink log)
    : m_settings(settings), m_onRead(std::move(onRead)), m_onRefused(std::move(onRefused)), m_log(std::move(log)) {}

Server::~Server() { stop(); }

bool Server::start(std::string& error) {
  if (m_listener.joinable()) return true;
  UniqueFd stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!stop.valid() || !fd.valid()) {
    error = std::string("cannot create a socket: ") + std::strerror(errno);
    return false;
  }
  int on = 1;
  // Broadcast requests are served too; the local address of each request picks the reply address.
  ::setsockopt(fd.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  ::setsockopt(fd.get(), IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(m_settings.port);
  address.sin_addr.s_addr = htonl(m_settings.bindAddress);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    error = "cannot bind UDP port " + std::to_string(m_settings.port) + ": " + std::strerror(errno);
    return false;
  }
  socklen_t length = sizeof address;
  ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
  m_boundPort = ntohs(address.sin_port);
  m_socket = std::move(fd);
  m_stop = std::move(stop);
  m_listener = std::thread([this] { listen(); });
  return true;
}

void Server::stop() {
  if (!m_listener.joinable()) return;
  std::uint64_t one = 1;
  if (::write(m_stop.get(), &one, sizeof one) < 0) {
    // Cannot happen for an eventfd below its maximum; the joins below would then hang, so say so.
    std::abort();
  }
  m_listener.join();
  std::lock_guard lock(m_workersMutex);
  for (auto& worker : m_workers) worker.thread.join();
  m_workers.clear();
  m_socket.close();
  m_stop.close();
}

std::size_t Server::activeTransfers() const {
  std::lock_guard lock(m_workersMutex);
  std::size_t count = 0;
  for (const auto& worker : m_workers) count += worker.done ? 0 : 1;
  return count;
}

void Server::listen() {
  std::vector<char> buffer(kMaxPacket);
  for (;;) {
    pollfd fds[2] = {{m_socket.get(), POLLIN, 0}, {m_stop.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents != 0) return;
    if (fds[0].revents == 0) continue;
    sockaddr_in peer{};
    char control[CMSG_SPACE(sizeof(in_pktinfo))];
    iovec iov{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_name = &peer;
    message.msg_namelen = sizeof peer;
    message.msg_iov = &iov;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n = ::recvmsg(m_socket.get(), &message, MSG_DONTWAIT);
    if (n < 0) continue;
    in_addr local{};
    local.s_addr = htonl(m_settings.bindAddress);
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
        in_pktinfo info;
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        local = info.ipi_spec_dst;  // the interface's own address, also for broadcast requests
      }
    }
    reapFinished();
    handleRequest(std::span<const char>(buffer.data(), static_cast<std::size_t>(n)), peer, local);
  }
}

void Server::handleRequest(std::span<const char> packet, const sockaddr_in& peer, const in_addr& localAddress) {
  std::uint16_t opcode = opcodeOf(packet);
  if (opcode == static_cast<std::uint16_t>(Opcode::Error)) return;  // never answer an error with one
  UniqueFd socket = transferSocket(localAddress);
  int replyFd = socket.valid() ? socket.get() : m_socket.get();
  auto request = parseRequest(packet);
  if (!request) {
    sendFrom(replyFd, peer, makeError(ErrorCode::IllegalOperation, "Illegal TFTP operation"));
    return;
  }
  if (request->opcode == Opcode::Wrq) {
    sendFrom(replyFd, peer, makeError(ErrorCode::AccessViolation, "Write requests are not accepted"));
    return;
  }
  bool netascii = request->mode == "netascii";
  if (!netascii && request->mode != "octet") {
    sendFrom(replyFd, peer, makeError(ErrorCode::IllegalOperation, "Unsupported transfer mode " + request->mode));
    return;
  }
  std::string client = addressText(peer.sin_addr);
  if (std::string reason = overLimit(peer.sin_addr); !reason.empty()) {
    if (m_log) m_log("refused " + printable(request->fileName) + " to " + client + ": " + reason);
    if (m_onRefused) m_onRefused(request->fileName, client);
    sendFrom(replyFd, peer, makeError(ErrorCode::NotDefined, reason));
    return;
  }
  UniqueFd file = m_onRead(request->fileName, client);
  if (!file.valid()) {
    sendFrom(replyFd, peer, makeError(ErrorCode::AccessViolation, "Access to " + request->fileName + " denied"));
    return;
  }
  if (!socket.valid()) {
    sendFrom(replyFd, peer, makeError(ErrorCode::NotDefined, "Server out of sockets"));
    return;
  }
  struct stat info {};
  std::optional<std::uint64_t> size;
  if (!netascii && ::fstat(file.get(), &info) == 0) size = static_cast<std::uint64_t>(info.st_size);
  Negotiated options = negotiate(request->options, m_settings.maxBlockSize, size);
  auto transfer = std::make_shared<Transfer>(std::move(socket), peer, BlockReader(std::move(file), netascii), options,
                                             m_settings.timing, m_stop.get());
  std::lock_guard lock(m_workersMutex);
  Worker& worker = m_workers.emplace_back();
  worker.client = peer.sin_addr.s_addr;
  try {
    worker.thread = std::thread([transfer, &worker] {
      transfer->run();
      worker.done = true;
    });
  } catch (const std::system_error&) {
    // No thread to be had: the client hears so instead of waiting for its time-out.
    m_workers.pop_back();
    sendFrom(replyFd, peer, makeError(ErrorCode::NotDefined, "Server busy"));
  }
}

std::string Server::overLimit(const in_addr& client) const {
  std::lock_guard lock(m_workersMutex);
  std::size_t total = 0, fromClient = 0;
  for (const auto& worker : m_workers) {
    if (worker.done) continue;
    ++total;
    if (worker.client == client.s_addr) ++fromClient;
  }
  if (fromClient >= m_settings.limits.perClient) return "Too many transfers from this address";
  if (total >= m_settings.limits.total) return "Too many transfers";
  return {};
}

void Server::reapFinished() {
  std::lock_guard lock(m_workersMutex);
  for (auto it = m_workers.begin(); it != m_workers.end();) {
    if (!it->done) {
      ++it;
      continue;
    }
    it->thread.join();
    it = m_workers.erase(it);
  }
}

}  // namespace tftpd
