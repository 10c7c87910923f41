// Deferring SIGTERM and HUP/INT around the end of a request.
#include "webexec/shared/termination_guard.h"

namespace webexec {

TerminationGuard::TerminationGuard() {
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t deferred;
  sigemptyset(&deferred);
  sigaddset(&deferred, SIGTERM);
  sigaddset(&deferred, SIGHUP);
  sigaddset(&deferred, SIGINT);
  sigprocmask(SIG_BLOCK, &deferred, &m_previous);
}

TerminationGuard::~TerminationGuard() {
  // A termination that arrived meanwhile is delivered now, when nothing is left half done.
  sigprocmask(SIG_SETMASK, &m_previous, nullptr);
}

}  // namespace webexec
