// A job on a thread of its own that its owner can abort and always joins, so that no thread
// outlives what its job refers to. Once aborted, the site exam server calls on the job's thread
// and the pauses between their tries (common::sleepPause) end at once; the job itself checks
// aborted() between its steps, so that the join after an abort waits at most for one step.
#pragma once

#include <QObject>

#include <functional>
#include <thread>

#include "common/http_abort.h"

namespace console {

class AbortableWorker {
 public:
  AbortableWorker() = default;
  // Aborts a job still running and waits for its end.
  ~AbortableWorker();
  AbortableWorker(const AbortableWorker&) = delete;
  AbortableWorker& operator=(const AbortableWorker&) = delete;

  // Runs `job` on a new thread. Once it has returned, `finished` runs on `receiver`'s thread
  // through its event loop, where the owner calls join(); `receiver` must outlive this worker
  // (the worker is its member). The job catches its own errors. Throws std::system_error when no
  // thread can be had. A previous job is joined first.
  void start(std::function<void()> job, QObject* receiver, std::function<void()> finished);

  // Raised once, from any thread: a job started later runs aborted from its start.
  void abort() { m_abort.abort(); }
  bool aborted() const { return m_abort.aborted(); }

  // Waits for the job's end; nothing when none was started or it was joined already.
  void join();

 private:
  common::HttpAbort m_abort;
  std::thread m_thread;
};

}  // namespace console
