// lighttpd ends a CGI program with SIGTERM as soon as its reply is complete, and a client that
// went away makes the reply's write raise SIGPIPE. Work that must finish after the reply (writing
// the session back, completing a cache file) runs under this guard: SIGTERM waits until the
// guard ends, SIGPIPE is ignored for the whole process.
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
