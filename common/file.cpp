// Reading a whole file into memory; a missing file is an ordinary empty result.
#include "common/file.h"

#include "platform/unique_fd.h"

#include "common/log.h"
#include "common/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <system_error>

namespace common {
namespace {

// A writer killed between create and rename leaves its temporary file; after this long it is
// nobody's any more.
constexpr std::time_t kStaleTemporarySeconds = 60;

// The one reading loop. Returns what failed ("cannot open file", "cannot read file"), with the
// reason in `error`, or nullptr when `bytes` holds the whole file.
const char* readInto(const std::string& path, std::string& bytes, std::error_code& error) {
  // Plain open: no lock is taken, so other processes may read and write the file meanwhile.
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    error.assign(errno, std::generic_category());
    return "cannot open file";
  }
  std::string content;
  struct stat info {};
  if (::fstat(fd.get(), &info) == 0 && info.st_size > 0) content.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error.assign(errno, std::generic_category());
      return "cannot read file";
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  error.clear();
  bytes = std::move(content);
  return nullptr;
}

// The whole file; throws std::system_error when it cannot be read.
std::string readAll(const std::string& path) {
  std::string bytes;
  std::error_code error;
  if (const char* failed = readInto(path, bytes, error)) throw std::system_error(error, failed);
  return bytes;
}

// "<name>.tmp<digits>": the temporary file of a writer (writeFileWhole names them so).
bool isTemporaryName(std::string_view name) {
  const std::size_t mark = name.rfind(".tmp");
  if (mark == std::string_view::npos || mark + 4 == name.size()) return false;
  for (char c : name.substr(mark + 4)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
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

bool readWholeFile(const std::string& path, std::string& bytes) {
  std::error_code error;
  return readInto(path, bytes, error) == nullptr;
}

void removeStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;  // nothing to tidy; the write itself reports a missing folder
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    if (!isTemporaryName(entry->d_name)) continue;
    const std::string path = folder + "/" + entry->d_name;
    struct stat info {};
    // Another writer's file of the last minute may still be on its way to its rename.
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && now - info.st_mtime > kStaleTemporarySeconds) {
      ::unlink(path.c_str());
    }
  }
  ::closedir(dir);
}

void writeFileWhole(const std::string& path, std::string_view data, StaleTemporaries stale) {
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  const auto fail = [&temporary](const std::string& what) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    throw std::runtime_error(what + ": " + std::strerror(saved));
  };
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  if (stale == StaleTemporaries::Remove) removeStaleTemporaries(folder);
  platform::UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.valid()) fail("cannot create " + temporary);
  while (!data.empty()) {
    const ssize_t n = ::write(fd.get(), data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      fail("cannot write " + temporary);
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  // The bytes reach the disk before the name does, so a power cut leaves the old file or the new.
  if (::fdatasync(fd.get()) != 0) fail("cannot flush " + temporary);
  if (!fd.close() || ::rename(temporary.c_str(), path.c_str()) != 0) fail("cannot replace " + path);
  if (!syncFolder(folder)) {
    throw std::runtime_error("cannot flush folder " + folder + ": " + std::strerror(errno));
  }
}

bool syncFolder(const std::string& folder) {
  platform::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return dir.valid() && ::fsync(dir.get()) == 0;
}

}  // namespace common
