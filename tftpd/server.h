// The TFTP server: a listener thread takes requests on one UDP port and starts one thread per
// granted read, up to a limit per client address and in all; write requests and anything else
// are answered with an error packet.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tftpd/log_sink.h"
#include "tftpd/transfer.h"
#include "platform/unique_fd.h"

namespace tftpd {

using platform::UniqueFd;

// Transfers at once. Each holds a thread, a socket and the open file until it ends, so these
// bound the server's threads and descriptors; a request over a limit gets an error packet.
struct Limits {
  std::size_t perClient = 4;  // from one IPv4 address (a booting PC reads one file at a time)
  std::size_t total = 256;
};

struct Settings {
  std::uint16_t port = 69;                     // 0: any free port (see Server::port)
  std::uint32_t bindAddress = INADDR_ANY;      // host byte order; INADDR_ANY = every local IPv4 address
  std::size_t maxBlockSize = kMaxBlockSize;    // largest blksize granted
  Timing timing;
  Limits limits;
};

// Decides a read request on the listener thread: an open file to send, or an invalid
// descriptor to refuse it. `fileName` may be rewritten; the refusal's text names it.
// `peerAddress` is the client's IPv4 address in dotted decimal.
using ReadHandler = std::function<UniqueFd(std::string& fileName, const std::string& peerAddress)>;

// Told on the listener thread about a read request that the server refused itself, over a
// limit, without asking the ReadHandler.
using RefusalHandler = std::function<void(const std::string& fileName, const std::string& peerAddress)>;

class Server {
 public:
  Server(Settings settings, ReadHandler onRead, RefusalHandler onRefused = {}, LogSink log = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the port and starts the listener; false with the reason in `error`.
  bool start(std::string& error);
  // Stops the listener and every transfer, and waits for their threads.
  void stop();

  std::uint16_t port() const { return m_boundPort; }
  // Transfers whose threads are still running.
  std::size_t activeTransfers() const;

 private:
  struct Worker {
    std::thread thread;
    in_addr_t client = 0;
    std::atomic<bool> done{false};
  };

  void listen();
  void handleRequest(std::span<const char> packet, const sockaddr_in& peer, const in_addr& localAddress);
  // Why a new transfer for `client` would go over a limit; empty when it would not.
  std::string overLimit(const in_addr& client) const;
  void reapFinished();

  Settings m_settings;
  ReadHandler m_onRead;
  RefusalHandler m_onRefused;
  LogSink m_log;
  UniqueFd m_socket;
  UniqueFd m_stop;  // an eventfd: readable once the server stops
  std::uint16_t m_boundPort = 0;
  std::thread m_listener;
  mutable std::mutex m_workersMutex;
  std::list<Worker> m_workers;
};

}  // namespace tftpd
