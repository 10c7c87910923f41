// The boot status messages on their way to the console: a bounded queue that one sender thread
// drains, so that a slow or busy console never holds a read request or a transfer.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "tftpd/log_sink.h"

namespace tftpd {

class StatusSender {
 public:
  // Delivers one message and waits for the console; a message it did not take is not sent again.
  using Send = std::function<void(const std::string& message)>;

  static constexpr std::size_t kDefaultCapacity = 1024;

  StatusSender(Send send, LogSink log, std::size_t capacity = kDefaultCapacity);
  // Stops the sender thread; a message being sent is waited for, those still queued are dropped.
  ~StatusSender();
  StatusSender(const StatusSender&) = delete;
  StatusSender& operator=(const StatusSender&) = delete;

  // Queues a message and returns at once; when the queue is full its oldest message is dropped.
  void post(std::string message);
  // Messages dropped so far because the queue was full.
  std::size_t dropped() const;

 private:
  void run();

  Send m_send;
  LogSink m_log;
  std::size_t m_capacity;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::string> m_queue;
  std::size_t m_dropped = 0;
  bool m_stopping = false;
  std::thread m_thread;  // last: started once everything above is set up
};

}  // namespace tftpd
