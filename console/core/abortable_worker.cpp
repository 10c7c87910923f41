// AbortableWorker: the job's thread bound to the worker's abort, and its end reported to the owner.
#include "console/core/abortable_worker.h"

#include <QMetaObject>

namespace console {

AbortableWorker::~AbortableWorker() {
  abort();
  join();
}

void AbortableWorker::start(std::function<void()> job, QObject* receiver, std::function<void()> finished) {
  join();
  m_thread = std::thread([this, job = std::move(job), receiver, finished = std::move(finished)] {
    {
      const common::HttpAbort::Binding bound(m_abort);
      job();
    }
    QMetaObject::invokeMethod(receiver, finished, Qt::QueuedConnection);
  });
}

void AbortableWorker::join() {
  if (m_thread.joinable()) m_thread.join();
}

}  // namespace console
