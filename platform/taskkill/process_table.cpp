// Reads /proc/<pid>/stat and /proc/<pid>/cmdline. The name comes from argv[0], not from the
// kernel's comm field, which is cut at 15 characters ("lighttpd-jtweb.exe" would not match).
#include "platform/taskkill/process_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/unique_fd.h"

namespace platform::taskkill {
namespace {

// A process can end between the opening of its file and the reading (the read then fails with
// ESRCH): any failure gives "", as for a process that has gone, and never throws (a stream's read
// error would, and end the program or the caller's work).
std::string readWholeFile(const std::string& path) {
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return {};
  std::string text;
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(file.get(), block, sizeof block);
    if (got == 0) return text;
    if (got > 0) {
      text.append(block, static_cast<std::size_t>(got));
    } else if (errno != EINTR) {
      return {};
    }
  }
}

std::string baseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<ProcessInfo> readProcess(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  std::string stat = readWholeFile(dir + "/stat");
  // "pid (comm) state ppid ..."; comm may hold blanks and parentheses, so parse after the last ")".
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string state;
  long long parent = 0;
  fields >> state >> parent;
  std::string skipped;
  for (int field = 5; field < 22 && fields; ++field) fields >> skipped;  // fields 5..21
  unsigned long long startTime = 0;
  if (!(fields >> startTime)) return std::nullopt;

  ProcessInfo info;
  info.pid = pid;
  info.parent = static_cast<pid_t>(parent);
  info.startTime = startTime;
  std::string cmdline = readWholeFile(dir + "/cmdline");
  info.name = baseName(cmdline.substr(0, cmdline.find('\0')));
  return info;
}

std::vector<ProcessInfo> readProcessTable() {
  std::vector<ProcessInfo> table;
  DIR* proc = ::opendir("/proc");
  if (!proc) return table;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    if (auto info = readProcess(static_cast<pid_t>(pid))) table.push_back(std::move(*info));
  }
  ::closedir(proc);
  return table;
}

}  // namespace platform::taskkill
