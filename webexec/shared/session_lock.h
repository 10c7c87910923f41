// An advisory lock that serialises the requests of one session: held from loading the session
// to writing it back, so parallel requests of a participant never undo each other's changes.
#pragma once

#include <string>

namespace webexec {

class SessionLock {
 public:
  SessionLock() = default;
  ~SessionLock() { release(); }
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

  // Takes the lock file at `path`, waiting up to waitMs. Without it the request goes on unlocked
  // (the last write wins, as without locking) rather than failing the participant's step.
  bool acquire(const std::string& path, int waitMs);
  void release();
  bool held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

}  // namespace webexec
