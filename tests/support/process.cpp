// fork/exec helpers for tests.
#include "tests/support/process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace testsupport {
namespace {

std::vector<char*> cStrings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

enum class ErrorStream { Inherited, Captured };

// The child's environment: `environment` when given, else this process's own.
ProcessResult runCaptured(const std::vector<std::string>& argv, const std::map<std::string, std::string>* environment,
                          const std::string& input, const std::string& workDir, ErrorStream errorStream) {
  int toChild[2], fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> args = argv;
  std::vector<std::string> env;
  if (environment != nullptr) {
    for (const auto& [name, value] : *environment) env.push_back(name + "=" + value);
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    if (errorStream == ErrorStream::Captured) dup2(fromChild[1], 2);
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
    auto argp = cStrings(args);
    auto envp = cStrings(env);
    execve(argp[0], argp.data(), environment != nullptr ? envp.data() : environ);
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  // Feed stdin from a thread so a child that writes before reading cannot deadlock us.
  std::thread feeder([&] {
    std::size_t done = 0;
    signal(SIGPIPE, SIG_IGN);
    while (done < input.size()) {
      ssize_t n = write(toChild[1], input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(toChild[1]);
  });
  ProcessResult result;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fromChild[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.out.append(buffer, static_cast<std::size_t>(n));
  }
  close(fromChild[0]);
  feeder.join();
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                         const std::string& input, const std::string& workDir) {
  return runCaptured(argv, &environment, input, workDir, ErrorStream::Inherited);
}

ProcessResult runProgram(const std::vector<std::string>& argv) {
  return runCaptured(argv, nullptr, std::string(), std::string(), ErrorStream::Captured);
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, const std::string& logFile,
                                     const std::string& workDir) {
  std::vector<std::string> args = argv;
  m_pid = fork();
  if (m_pid == 0) {
    int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
    setpgid(0, 0);
    auto argp = cStrings(args);
    execvp(argp[0], argp.data());
    _exit(127);
  }
}

BackgroundProcess::~BackgroundProcess() { stop(); }

bool BackgroundProcess::running() {
  if (m_pid <= 0) return false;
  int status = 0;
  if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
    m_pid = -1;
    return false;
  }
  return true;
}

void BackgroundProcess::stop() {
  if (m_pid <= 0) return;
  kill(-m_pid, SIGTERM);
  kill(m_pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(-m_pid, SIGKILL);
  kill(m_pid, SIGKILL);
  waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

namespace {

// The kernel's range of ephemeral ports (Linux's default where it cannot be read).
std::pair<int, int> ephemeralPorts() {
  int low = 32768, high = 60999;
  std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
  range >> low >> high;
  return {low, high};
}

// Whether a socket of `type` can be bound to `port` on `address` now.
bool portFree(int type, in_addr_t address, int port) {
  int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(address);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool free = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (fd >= 0) close(fd);
  return free;
}

// Random among the ports below the ephemeral range (or above it where it starts low), so that
// tests started at once rarely try the same one.
int freePortOutsideEphemeralRange(int type, in_addr_t address) {
  const auto [low, high] = ephemeralPorts();
  const int first = low > 11024 ? 10000 : high + 1;
  const int last = low > 11024 ? low - 1 : 65535;
  thread_local std::mt19937 draw(std::random_device{}());
  std::uniform_int_distribution<int> pick(first, std::max(first, last));
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const int port = pick(draw);
    if (portFree(type, address, port)) return port;
  }
  throw std::runtime_error("no free port outside the ephemeral range");
}

}  // namespace

int freeLoopbackPort() { return freePortOutsideEphemeralRange(SOCK_STREAM, INADDR_LOOPBACK); }

int freeUdpPort() { return freePortOutsideEphemeralRange(SOCK_DGRAM, INADDR_ANY); }

bool waitForPort(int port, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace testsupport
