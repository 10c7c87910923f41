// flock on "<session id>.lock" beside the session file; the file itself is replaced by rename
// on every write, so it cannot carry the lock.
#include "webexec/shared/session_lock.h"

#include "common/session_file.h"

#include <chrono>
#include <thread>

namespace webexec {

bool SessionLock::acquire(const std::string& path, int waitMs) {
  release();
  platform::UniqueFd file = common::session::openLockFile(path);
  if (!file.valid()) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (common::session::takeLockNow(file)) {
      m_file = std::move(file);
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace webexec
