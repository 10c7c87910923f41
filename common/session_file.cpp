// The session lock taken without waiting.
#include "common/session_file.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace common::session {

std::string lockPathOf(const std::string& sessionPath) { return sessionPath + ".lock"; }

std::optional<platform::UniqueFd> tryLock(const std::string& sessionPath) {
  // Read access is all that flock needs, so a lock file that a request made is usable as it is.
  platform::UniqueFd file(::open(lockPathOf(sessionPath).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666));
  if (!file.valid()) return std::nullopt;
  int taken;
  do taken = ::flock(file.get(), LOCK_EX | LOCK_NB);
  while (taken != 0 && errno == EINTR);
  if (taken != 0) return std::nullopt;
  return file;
}

}  // namespace common::session
