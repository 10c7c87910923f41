// Many idle session files at once, for ticks that take long: one sealed session text written
// under numbered session ids, each last written `ageSeconds` ago.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace console::testing {

// The session id of number `n` (a GUID text, so the tick takes the file for a session).
inline std::string numberedSessionId(int n) {
  char id[40];
  std::snprintf(id, sizeof id, "5e551000-0000-4000-8000-%012d", n);
  return id;
}

// Writes `count` files into `sessionFolder` (which ends without "/"); their paths, or fewer when
// a write failed.
inline std::vector<std::string> writeIdleSessions(const std::string& sessionFolder, const std::string& sealed,
                                                  int count, long ageSeconds) {
  std::vector<std::string> paths;
  const timespec written{std::time(nullptr) - ageSeconds, 0};
  const timespec times[2] = {written, written};
  for (int n = 0; n < count; ++n) {
    const std::string path = sessionFolder + "/" + numberedSessionId(n);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return paths;
    const bool whole = ::write(fd, sealed.data(), sealed.size()) == static_cast<ssize_t>(sealed.size());
    const bool dated = ::futimens(fd, times) == 0;
    ::close(fd);
    if (!whole || !dated) return paths;
    paths.push_back(path);
  }
  return paths;
}

inline int countExisting(const std::vector<std::string>& paths) {
  int present = 0;
  struct stat info {};
  for (const std::string& path : paths) present += ::stat(path.c_str(), &info) == 0 ? 1 : 0;
  return present;
}

}  // namespace console::testing
