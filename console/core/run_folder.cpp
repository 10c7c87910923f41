// Makes, fills and removes the console's private run folder with plain POSIX calls, so that every
// name is created here afresh and no link or foreign file is ever followed or written into.
#include "console/core/run_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace console {
namespace {

std::runtime_error failure(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

// A folder (not a link to one) of this user that neither its group nor others may write.
bool isPrivateFolder(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

QString runFolderBase(const QString& tempBase) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.startsWith('/') && isPrivateFolder(runtime.toStdString())) return runtime;
  return tempBase;
}

RunFolder::RunFolder(const QString& tempBase) {
  QString base = runFolderBase(tempBase);
  while (base.size() > 1 && base.endsWith('/')) base.chop(1);
  std::string pattern = (base + "/ovl4_quill-XXXXXX").toStdString();
  // mkdtemp makes a new folder with mode 0700 or fails; it never takes one that exists.
  if (::mkdtemp(pattern.data()) == nullptr) throw failure("cannot make a run folder below " + base.toStdString());
  m_fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (m_fd < 0) throw failure("cannot open the run folder " + pattern);
  struct stat info {};
  if (::fstat(m_fd, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
    // Swapped between making and opening (a base folder others may write): not ours to use.
    ::close(m_fd);
    throw std::runtime_error("the run folder " + pattern + " is not this user's own");
  }
  m_path = QString::fromStdString(pattern) + '/';
}

RunFolder::~RunFolder() {
  ::close(m_fd);
  std::error_code ignored;  // a folder that cannot be removed stays; nothing else can be done
  std::filesystem::remove_all(m_path.toStdString(), ignored);  // removes links, never follows them
}

QString RunFolder::write(const QString& name, const QByteArray& content, unsigned mode) {
  const std::string file = name.toStdString();
  if (file.empty() || file.find('/') != std::string::npos || file == "." || file == "..")
    throw std::runtime_error("not a file name: " + file);
  const std::string path = (m_path + name).toStdString();
  // Removed first: the old program may still be mapped by a process that is ending.
  if (::unlinkat(m_fd, file.c_str(), 0) != 0 && errno != ENOENT) throw failure("cannot replace " + path);
  const int fd = ::openat(m_fd, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) throw failure("cannot create " + path);
  const char* data = content.constData();
  qsizetype left = content.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const std::runtime_error error = failure("cannot write " + path);
      ::close(fd);
      throw error;
    }
    data += written;
    left -= written;
  }
  if (::close(fd) != 0) throw failure("cannot write " + path);
  return m_path + name;
}

}  // namespace console
