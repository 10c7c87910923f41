// Reading and writing media cache files with POSIX calls: a descriptor per file, whole reads,
// and rename for the atomic switch to a complete file.
#include "webexec/jtresource/media_cache.h"

#include "platform/unique_fd.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jtresource {
namespace {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Reads to the end of the file into `bytes`, which starts at the size the file is expected to
// have; a file that turns out shorter or longer is still read whole.
bool readAll(int fd, std::string& bytes) {
  std::size_t have = 0;
  char spill[4096];
  for (;;) {
    const bool full = have == bytes.size();
    ssize_t got = full ? ::read(fd, spill, sizeof spill) : ::read(fd, bytes.data() + have, bytes.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    if (full) bytes.append(spill, static_cast<std::size_t>(got));
    have += static_cast<std::size_t>(got);
  }
  bytes.resize(have);
  return true;
}

}  // namespace

std::string cacheFolder(const std::string& webRoot) { return webRoot + "/tmp/jtcache"; }

std::optional<std::string> loadCachedMedia(const std::string& folder, std::string_view name) {
  const std::string path = folder + "/" + std::string(name);
  platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!file.valid()) return std::nullopt;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  if (!readAll(file.get(), bytes) || bytes.empty()) return std::nullopt;
  return bytes;
}

void storeCachedMedia(const std::string& folder, std::string_view name, std::string_view bytes, std::error_code& error) {
  error.clear();
  const auto failed = [&error] { error = std::error_code(errno, std::generic_category()); };
  std::string temporary = folder + "/:partial-XXXXXX";
  platform::UniqueFd file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!file.valid()) return failed();
  // mkostemp makes the file private to us; cache files are plain readable files.
  const std::string path = folder + "/" + std::string(name);
  if (::fchmod(file.get(), 0644) != 0 || !writeAll(file.get(), bytes) || !file.close() ||
      ::rename(temporary.c_str(), path.c_str()) != 0) {
    failed();
    ::unlink(temporary.c_str());  // nothing half written stays behind
  }
}

}  // namespace jtresource
