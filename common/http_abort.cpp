// The abort of a thread's HTTP calls and pauses: each call's io_context is registered while it
// runs, and the abort stops every registered one and wakes the thread's pause.
#include "common/http_abort.h"

#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <thread>

namespace common {
namespace {
thread_local HttpAbort* t_abort = nullptr;
}  // namespace

void HttpAbort::abort() {
  // The flag first: a run registered after the lock below sees it before it starts.
  m_aborted.store(true);
  std::lock_guard<std::mutex> hold(m_lock);
  for (boost::asio::io_context* ioc : m_running) ioc->stop();
  m_raised.notify_all();
}

bool HttpAbort::raisedForThisThread() { return t_abort != nullptr && t_abort->aborted(); }

void HttpAbort::pauseThisThread(std::chrono::milliseconds time) {
  HttpAbort* const bound = t_abort;
  if (bound == nullptr) {
    std::this_thread::sleep_for(time);
    return;
  }
  // The flag is looked at under the lock that abort() takes before it wakes the waiters, so a
  // raise cannot slip in between the look and the wait.
  std::unique_lock<std::mutex> hold(bound->m_lock);
  bound->m_raised.wait_for(hold, time, [bound] { return bound->aborted(); });
}

HttpAbort::Binding::Binding(HttpAbort& abort) : m_previous(t_abort) { t_abort = &abort; }
HttpAbort::Binding::~Binding() { t_abort = m_previous; }

HttpRunWatch::HttpRunWatch(boost::asio::io_context& ioc) : m_abort(t_abort), m_ioc(&ioc) {
  if (m_abort == nullptr) return;
  std::lock_guard<std::mutex> hold(m_abort->m_lock);
  m_abort->m_running.push_back(m_ioc);
}

HttpRunWatch::~HttpRunWatch() {
  if (m_abort == nullptr) return;
  std::lock_guard<std::mutex> hold(m_abort->m_lock);
  auto& running = m_abort->m_running;
  running.erase(std::remove(running.begin(), running.end(), m_ioc), running.end());
}

}  // namespace common
