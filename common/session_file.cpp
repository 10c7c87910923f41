// The life rule of a session file, and its lock file and the lock on it, shared by the CGI
// programs and the console.
#include "common/session_file.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace common::session {

bool isIdleAge(std::int64_t ageSeconds) { return ageSeconds >= kLifeSeconds; }

Life lifeOf(std::int64_t ageSeconds, std::optional<std::int32_t> state, bool answersHandedOn) {
  if (!isIdleAge(ageSeconds)) return Life::Live;
  if (state == kSttExam && !answersHandedOn) return Life::HandOn;
  return Life::Over;
}

std::string lockPathOf(const std::string& sessionPath) { return sessionPath + ".lock"; }

platform::UniqueFd openLockFile(const std::string& lockPath) {
  return platform::UniqueFd(::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666));
}

bool takeLockNow(const platform::UniqueFd& lockFile) {
  int taken;
  do taken = ::flock(lockFile.get(), LOCK_EX | LOCK_NB);
  while (taken != 0 && errno == EINTR);
  return taken == 0;
}

std::optional<platform::UniqueFd> tryLock(const std::string& sessionPath) {
  platform::UniqueFd file = openLockFile(lockPathOf(sessionPath));
  if (!file.valid() || !takeLockNow(file)) return std::nullopt;
  return file;
}

}  // namespace common::session
