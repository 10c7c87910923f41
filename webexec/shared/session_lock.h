// An advisory lock that serialises the requests of one session: held from loading the session
// to writing it back, so parallel requests of a participant never undo each other's changes.
#pragma once

#include "platform/unique_fd.h"

#include <string>

namespace webexec {

class SessionLock {
 public:
  // Takes the lock file at `path`, waiting up to waitMs. False when it could not: the session
  // store then marks the session busy, and the request neither reads nor writes it.
  bool acquire(const std::string& path, int waitMs);
  // Closing the file drops the lock.
  void release() { m_file.close(); }
  bool held() const { return m_file.valid(); }

 private:
  platform::UniqueFd m_file;
};

}  // namespace webexec
