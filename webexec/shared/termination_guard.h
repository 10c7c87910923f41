// lighttpd ends a CGI program with SIGTERM as soon as its reply is complete, and a client that
// went away makes the reply's write raise SIGPIPE. The CGI frame sends the reply and does what
// must follow it (releasing the session's lock, completing a cache file, a log line) under this
// guard: SIGTERM waits until the guard ends, SIGPIPE is ignored for the whole process. The
// session itself is written before the reply, outside the guard.
#pragma once

#include <csignal>

namespace webexec {

class TerminationGuard {
 public:
  TerminationGuard();
  ~TerminationGuard();
  TerminationGuard(const TerminationGuard&) = delete;
  TerminationGuard& operator=(const TerminationGuard&) = delete;

 private:
  sigset_t m_previous;
};

}  // namespace webexec
