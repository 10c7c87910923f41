// Lets one thread end the site-exam-server calls of another at once, and the pauses between their
// tries: a program that closes must not wait for a server that accepted a connection and never
// answers, nor sit out a retry's pause.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace boost::asio {
class io_context;
}

namespace common {

// Raised once, from any thread. Every GET and POST of a thread bound to it then ends at once as
// a failed call: the one waiting now and every later one; so does every pause of that thread
// (pauseThisThread, which common::sleepPause is).
class HttpAbort {
 public:
  HttpAbort() = default;
  HttpAbort(const HttpAbort&) = delete;
  HttpAbort& operator=(const HttpAbort&) = delete;

  void abort();
  bool aborted() const { return m_aborted.load(); }

  // The abort the calling thread is bound to has been raised (false when it is bound to none).
  static bool raisedForThisThread();
  // Waits `time` on the calling thread, or less: it ends when the abort the thread is bound to is
  // raised (at once when it was already). A thread bound to none just sleeps.
  static void pauseThisThread(std::chrono::milliseconds time);

  // Binds the calling thread to `abort` while it lives.
  class Binding {
   public:
    explicit Binding(HttpAbort& abort);
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

   private:
    HttpAbort* m_previous;
  };

 private:
  friend class HttpRunWatch;
  std::atomic<bool> m_aborted{false};
  std::mutex m_lock;
  std::condition_variable m_raised;  // wakes the bound thread's pause
  std::vector<boost::asio::io_context*> m_running;
};

// Used inside the HTTP calls: while it lives, the calling thread's abort (if it has one) stops
// `ioc`. Check aborted() after making it and before running.
class HttpRunWatch {
 public:
  explicit HttpRunWatch(boost::asio::io_context& ioc);
  ~HttpRunWatch();
  HttpRunWatch(const HttpRunWatch&) = delete;
  HttpRunWatch& operator=(const HttpRunWatch&) = delete;
  bool aborted() const { return m_abort != nullptr && m_abort->aborted(); }

 private:
  HttpAbort* m_abort;
  boost::asio::io_context* m_ioc;
};

}  // namespace common
