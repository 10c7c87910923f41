// The TFTP server: a listener thread takes requests on one UDP port and starts one thread per
// granted read; write requests and anything else are answered with an error packet.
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

#include "tftpd/transfer.h"
#include "platform/unique_fd.h"

namespace tftpd {

using platform::UniqueFd;

struct Settings {
  std::uint16_t port = 69;                     // 0: any free port (see Server::port)
  std::uint32_t bindAddress = INADDR_ANY;      // host byte order; INADDR_ANY = every local IPv4 address
  std::size_t maxBlockSize = kMaxBlockSize;    // largest blksize granted
  Timing timing;
};

// Decides a read request on the listener thread: an open file to send, or an invalid
// descriptor to refuse it. `fileName` may be rewritten; the refusal's text names it.
// `peerAddress` is the client's IPv4 address in dotted decimal.
using ReadHandler = std::function<UniqueFd(std::string& fileName, const std::string& peerAddress)>;

class Server {
 public:
  Server(Settings settings, ReadHandler onRead);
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
    std::atomic<bool> done{false};
  };

  void listen();
  void handleRequest(std::span<const char> packet, const sockaddr_in& peer, const in_addr& localAddress);
  void reapFinished();

  Settings m_settings;
  ReadHandler m_onRead;
  UniqueFd m_socket;
  UniqueFd m_stop;  // an eventfd: readable once the server stops
  std::uint16_t m_boundPort = 0;
  std::thread m_listener;
  mutable std::mutex m_workersMutex;
  std::list<Worker> m_workers;
};

}  // namespace tftpd
