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
#include <stdexcept>
#include <system_error>

namespace common {
namespace {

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

}  // namespace

std::string getFileContent(const std::string& path) {
  try {
    struct stat info {};
    // No file there (or a folder, which is no file either): an ordinary empty result.
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return {};
    return readFile(path);
  } catch (const std::exception& e) {
    if (profile().console) {
      doLog("Quill getFileContent Exception: " + std::string(e.what()));
    } else {
      doLog("getFileContent Exception: (" + path + ") " + e.what());
    }
    return {};
  }
}

bool readFile(const std::string& path, std::string& bytes, std::error_code& error) {
  return readInto(path, bytes, error) == nullptr;
}

std::string readFile(const std::string& path) {
  std::string bytes;
  std::error_code error;
  if (const char* failed = readInto(path, bytes, error)) throw std::system_error(error, failed);
  return bytes;
}

bool readWholeFile(const std::string& path, std::string& bytes) {
  std::error_code error;
  return readFile(path, bytes, error);
}

void writeFileWhole(const std::string& path, std::string_view data) {
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  const auto fail = [&temporary](const std::string& what) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    throw std::runtime_error(what + ": " + std::strerror(saved));
  };
  platform::UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.valid()) fail("cannot create " + temporary);
  while (!data.empty()) {
    const ssize_t n = ::write(fd.get(), data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("cannot write " + temporary);
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  if (!fd.close() || ::rename(temporary.c_str(), path.c_str()) != 0) fail("cannot replace " + path);
}

}  // namespace common
