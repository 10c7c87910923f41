// posix_spawn of one CGI request with its body on a pipe that is filled before the start.
#include "bench/support/spawn_cgi.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <system_error>

namespace benchsupport {
namespace {

// Both ends of a pipe, closed when it goes out of scope.
struct Pipe {
  // A value of -1 marks an end that is already closed, so closeEnd can be called twice.
  int fd[2] = {-1, -1};
  Pipe() {
    // O_CLOEXEC keeps every end out of the child. The ends that dup2 puts on 0 and 1 lose the
    // flag, so only those reach it.
    if (pipe2(fd, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
  }
  ~Pipe() { closeEnd(0), closeEnd(1); }
  void closeEnd(int end) {
    if (fd[end] >= 0) ::close(fd[end]);
    fd[end] = -1;
  }
};

// The pointers point into texts, which must outlive the list and must not be resized meanwhile.
// The trailing null is required for argv and envp.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (auto& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

}  // namespace

CgiSpawner::CgiSpawner(CgiCall call) : m_call(std::move(call)) {
  for (const auto& [name, value] : m_call.environment) m_envText.push_back(name + "=" + value);
  // lighttpd has the body (or its first part) in hand before it starts the program; a pipe
  // holds 64 KiB by default, which every request measured here fits.
  if (m_call.body.size() > 65536) throw std::invalid_argument("request body larger than a pipe's buffer");
}

CgiRun CgiSpawner::run() const {
  Pipe input, output;
  std::size_t written = 0;
  // The whole body is written before the spawn. The constructor limits it to 64 KiB, the size its
  // comment gives for a pipe's buffer, so this loop does not wait for a reader.
  while (written < m_call.body.size()) {
    const ssize_t n = ::write(input.fd[1], m_call.body.data() + written, m_call.body.size() - written);
    if (n <= 0) throw std::system_error(errno, std::generic_category(), "write body");
    written += static_cast<std::size_t>(n);
  }
  // The write end is closed so the child reads end-of-file after the body.
  input.closeEnd(1);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input.fd[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output.fd[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // addchdir_np is a glibc extension and runs in the child just before exec.
  if (!m_call.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, m_call.workDir.c_str());
  std::vector<std::string> args = {m_call.program};
  // The environment is copied because pointers needs writable strings and run() is const.
  std::vector<std::string> env = m_envText;
  auto argv = pointers(args);
  auto envp = pointers(env);

  CgiRun result;
  // The clock starts after all setup, so the figure covers spawn, the child's whole run and the
  // reap.
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::system_error(error, std::generic_category(), "posix_spawn " + m_call.program);
  input.closeEnd(0);
  // The parent must close its copy of the output's write end. Otherwise read never sees
  // end-of-file and the loop never ends.
  output.closeEnd(1);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(output.fd[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // A read is retried on EINTR. End-of-file or any other error ends the loop.
    if (n <= 0) break;
    result.out.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  result.minorFaults = usage.ru_minflt;
  result.majorFaults = usage.ru_majflt;
  // A child killed by a signal reports 128 plus the signal number, so SIGKILL (9) becomes 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::map<std::string, std::string> cgiEnvironment(const std::string& query, const std::string& cookie,
                                                  std::size_t formBytes) {
  // Any non-zero formBytes makes the request a POST with a form content type and that length.
  std::map<std::string, std::string> env = {{"GATEWAY_INTERFACE", "CGI/1.1"},
                                            {"REQUEST_METHOD", formBytes ? "POST" : "GET"},
                                            {"QUERY_STRING", query},
                                            {"REMOTE_ADDR", "127.0.0.1"},
                                            {"SERVER_PROTOCOL", "HTTP/1.1"},
                                            {"HTTP_COOKIE", "jtws=" + cookie}};
  if (formBytes) {
    env["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
    env["CONTENT_LENGTH"] = std::to_string(formBytes);
  }
  return env;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // With an even count the upper middle is taken: for {1, 2, 3, 4} the index is 2 and the result
  // is 3.
  return values[values.size() / 2];
}

}  // namespace benchsupport
