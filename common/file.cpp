// Reading a whole file into memory; a missing file is an ordinary empty result.
#include "common/file.h"

#include "platform/unique_fd.h"

#include "common/log.h"
#include "common/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace common {
namespace {

[[noreturn]] void throwErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

std::string readAll(const std::string& path) {
  // Plain open: no lock is taken, so other processes may read and write the file meanwhile.
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throwErrno("cannot open file");
  std::string content;
  struct stat info {};
  if (::fstat(fd.get(), &info) == 0 && info.st_size > 0) content.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno("cannot read file");
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  return content;
}

}  // namespace

std::string getFileContent(const std::string& path) {
  try {
    struct stat info {};
    // No file there (or a folder, which is no file either): an ordinary empty result.
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return {};
    return readAll(path);
  } catch (const std::exception& e) {
    if (profile().console) {
      doLog("Quill getFileContent Exception: " + std::string(e.what()));
    } else {
      doLog("getFileContent Exception: (" + path + ") " + e.what());
    }
    return {};
  }
}

}  // namespace common
