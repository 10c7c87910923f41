// Xvfb reports its display number through -displayfd; openbox counts as ready once it has set
// the root window's supporting-WM property, which xprop reads.
#include "tests/console/display/display_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace console::testing {
namespace {

// Forks and runs `argv` with standard streams on /dev/null; `keepFd` stays open in the child.
pid_t spawn(const std::vector<std::string>& argv, int keepFd = -1) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
  if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

void end(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 50 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  pid = -1;
}

bool windowManagerReady(const std::string& display) {
  const std::string command = "DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null";
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return false;
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, out) != nullptr;
  ::pclose(out);
  return read && std::string(line).find("window id") != std::string::npos;
}

DisplayServer* g_display = nullptr;

}  // namespace

DisplayServer::DisplayServer() {
  g_display = this;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    m_failure = "no pipe for Xvfb's display number";
    return;
  }
  m_xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-dpi", "96",
                  "-nolisten", "tcp"},
                 fds[1]);
  ::close(fds[1]);
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  char c = 0;
  while (::poll(&wait, 1, 15000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (number.empty()) {
    m_failure = "Xvfb did not start (is the xvfb package installed?)";
    stop();
    return;
  }
  m_display = ":" + number;
  ::setenv("DISPLAY", m_display.c_str(), 1);
  m_openbox = spawn({"openbox", "--sm-disable"});
  for (int i = 0; i < 100 && !windowManagerReady(m_display); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (!windowManagerReady(m_display)) {
    m_failure = "openbox did not take the display " + m_display;
    stop();
    return;
  }
}

DisplayServer::~DisplayServer() {
  if (g_display == this) g_display = nullptr;
  stop();
}

void DisplayServer::stop() {
  end(m_openbox);
  end(m_xvfb);
}

DisplayServer* testDisplay() { return g_display; }

}  // namespace console::testing
