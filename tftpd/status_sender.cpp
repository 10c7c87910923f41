// The sender thread takes messages in the order they were posted. Drops are counted under the
// lock and logged by the sender thread, once per run of drops, so posting never writes a log line.
#include "tftpd/status_sender.h"

namespace tftpd {

StatusSender::StatusSender(Send send, LogSink log, std::size_t capacity)
    : m_send(std::move(send)), m_log(std::move(log)), m_capacity(capacity < 1 ? 1 : capacity) {
  m_thread = std::thread([this] { run(); });
}

StatusSender::~StatusSender() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_one();
  m_thread.join();
}

void StatusSender::post(std::string message) {
  {
    std::lock_guard lock(m_mutex);
    if (m_queue.size() >= m_capacity) {
      m_queue.pop_front();
      ++m_dropped;
    }
    m_queue.push_back(std::move(message));
  }
  m_wake.notify_one();
}

std::size_t StatusSender::dropped() const {
  std::lock_guard lock(m_mutex);
  return m_dropped;
}

void StatusSender::run() {
  std::size_t logged = 0;  // drops already written to the log
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
    if (m_stopping) return;
    std::string message = std::move(m_queue.front());
    m_queue.pop_front();
    std::size_t dropped = m_dropped;
    lock.unlock();
    if (dropped != logged && m_log) {
      m_log(std::to_string(dropped - logged) + " boot status messages dropped: the console did not take them in time (" +
            std::to_string(dropped) + " in all)");
      logged = dropped;
    }
    // Whether the console took it or not, the next message is newer.
    m_send(message);
    lock.lock();
  }
}

}  // namespace tftpd
