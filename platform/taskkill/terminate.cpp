// Sends the signals through pidfds, so the signal reaches the process that was checked.
#include "platform/taskkill/terminate.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::taskkill {
namespace {

// Direct system calls: glibc 2.36's <sys/pidfd.h> lacks C linkage for C++ callers.
int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
int pidfdSendSignal(int fd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0));
}

// A pidfd for the target when it is still the process of the snapshot; -1 with errno otherwise.
int openSameProcess(const ProcessInfo& expected) {
  int fd = pidfdOpen(expected.pid);
  if (fd < 0) return -1;
  // The pidfd pins the process that holds the id now; it must be the one we chose.
  auto now = readProcess(expected.pid);
  if (!now || now->startTime != expected.startTime) {
    ::close(fd);
    errno = ESRCH;
    return -1;
  }
  return fd;
}

std::string reasonText(int error) {
  if (error == ESRCH) return "There is no running instance of the task.";
  if (error == EPERM) return "Access is denied.";
  return std::strerror(error);
}

void reportSuccess(const Target& target, bool force, std::ostream& out) {
  const pid_t pid = target.process.pid;
  if (force && target.matchedAncestor == 0) {
    out << "SUCCESS: The process \"" << target.process.name << "\" with PID " << pid
        << " has been terminated.\n";
  } else if (force) {
    out << "SUCCESS: The process with PID " << pid << " (child process of PID "
        << target.matchedAncestor << ") has been terminated.\n";
  } else if (target.matchedAncestor == 0) {
    out << "SUCCESS: Sent termination signal to the process \"" << target.process.name
        << "\" with PID " << pid << ".\n";
  } else {
    out << "SUCCESS: Sent termination signal to the process with PID " << pid
        << ", child of PID " << target.matchedAncestor << ".\n";
  }
}

}  // namespace

int endTargets(const std::vector<Target>& targets, bool force, std::ostream& out, std::ostream& err) {
  if (targets.empty()) {
    out << "INFO: No tasks running with the specified criteria.\n";
    return 0;
  }
  // Pin every target before the first signal: once a parent has gone, its children are
  // re-parented, and their ids must still be checked against the snapshot.
  std::vector<int> fds;
  std::vector<int> openErrors;
  for (const auto& target : targets) {
    int fd = openSameProcess(target.process);
    fds.push_back(fd);
    openErrors.push_back(fd < 0 ? errno : 0);
  }
  const int signal = force ? SIGKILL : SIGTERM;
  int exitCode = 0;
  for (size_t i = 0; i < targets.size(); ++i) {
    int error = openErrors[i];
    if (fds[i] >= 0) {
      if (pidfdSendSignal(fds[i], signal) != 0) error = errno;
      ::close(fds[i]);
    }
    if (error == 0) {
      reportSuccess(targets[i], force, out);
      continue;
    }
    err << "ERROR: The process with PID " << targets[i].process.pid
        << " could not be terminated.\nReason: " << reasonText(error) << "\n";
    exitCode = 1;
  }
  return exitCode;
}

int runTaskkill(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ParseResult parsed = parseOptions(args);
  if (parsed.options.help) {
    out << usageText();
    return 0;
  }
  if (!parsed.error.empty()) {
    err << parsed.error << "\n";
    return 1;
  }
  auto targets = selectTargets(readProcessTable(), parsed.options, ::getpid());
  return endTargets(targets, parsed.options.force, out, err);
}

}  // namespace platform::taskkill
