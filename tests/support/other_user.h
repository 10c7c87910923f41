// Runs a piece of a test as another, unprivileged account of the PC (nobody, uid 65534) in a
// forked child, for tests of what other users can and cannot do to this system's processes.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace testsupport {

constexpr uid_t kOtherUid = 65534;  // nobody, which Debian always has

// Drops this process to uid and gid 65534 with no supplementary groups; false when it cannot.
inline bool becomeOtherUser() {
  const gid_t gid = kOtherUid;
  return ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 &&
         ::setresuid(kOtherUid, kOtherUid, kOtherUid) == 0;
}

// Why this test process cannot act as another user; empty when it can.
inline std::string otherUserUnavailable() {
  if (::geteuid() != 0) return "acting as another user (nobody) needs root";
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(becomeOtherUser() ? 0 : 1);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "this process cannot switch to uid 65534 (nobody)";
  return std::string();
}

// A child process that dropped to uid and gid 65534 (no supplementary groups) and runs `body`.
// The body tells the test what it saw by writing lines to `report`. The child is killed and
// reaped when this object goes.
class OtherUser {
 public:
  explicit OtherUser(const std::function<void(int report)>& body) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(pipeFds[0]);
      if (!becomeOtherUser()) ::_exit(99);
      body(pipeFds[1]);
      ::_exit(0);
    }
    ::close(pipeFds[1]);
    m_report = pipeFds[0];
  }
  ~OtherUser() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
    if (m_report >= 0) ::close(m_report);
  }
  OtherUser(const OtherUser&) = delete;
  OtherUser& operator=(const OtherUser&) = delete;

  // The next line the child reported, without its newline; "" when none came within timeoutMs.
  std::string readLine(int timeoutMs = 5000) {
    std::string line;
    for (;;) {
      pollfd p{m_report, POLLIN, 0};
      if (::poll(&p, 1, timeoutMs) <= 0) return line;
      char c = 0;
      if (::read(m_report, &c, 1) != 1 || c == '\n') return line;
      line += c;
    }
  }

 private:
  pid_t m_pid = -1;
  int m_report = -1;
};

// For the child's body: one line to the test.
inline void reportLine(int report, const std::string& line) {
  const std::string text = line + "\n";
  (void)!::write(report, text.data(), text.size());
}

}  // namespace testsupport
