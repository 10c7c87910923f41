// Child programs on Linux: posix_spawn with a pipe for standard output, reaped in the background.
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace platform::process {
namespace {

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::access(path.c_str(), X_OK) == 0;
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Waits for the child's end without holding up the caller: at once when it has already ended,
// otherwise on a small thread of its own, so no zombie is left behind.
void reapLater(pid_t pid) {
  if (pid <= 0) return;
  int status = 0;
  pid_t done = ::waitpid(pid, &status, WNOHANG);
  while (done < 0 && errno == EINTR) done = ::waitpid(pid, &status, WNOHANG);
  if (done != 0) return;  // reaped now, or not our child any more
  std::thread([pid] {
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// Owns the posix_spawn attribute and file-action objects for one start.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attr);
    // A child must not inherit a blocked signal mask or an ignored SIGPIPE from the console.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setsigdefault(&attr, &defaults);
    flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  pid_t spawn(const std::string& path, const std::string& argv0, const std::vector<std::string>& args,
              char** envp) {
    ::posix_spawnattr_setflags(&attr, static_cast<short>(flags));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(argv0.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp);
    if (rc != 0) throw std::system_error(rc, std::generic_category(), "cannot start " + argv0);
    return pid;
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  int flags = 0;
};

// Why a program given with its folder cannot be started: the error of the file's look-up, or
// what keeps an existing file from running.
[[noreturn]] void throwCannotStart(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    throw std::system_error(errno, std::generic_category(), "cannot start " + path);
  if (S_ISDIR(st.st_mode)) throw std::system_error(EISDIR, std::generic_category(), "cannot start " + path);
  if (!S_ISREG(st.st_mode))
    throw std::system_error(EACCES, std::generic_category(), "cannot start " + path + ": not a regular file");
  if (::access(path.c_str(), X_OK) != 0)
    throw std::system_error(errno, std::generic_category(), "cannot start " + path + ": not executable");
  throw std::system_error(ENOEXEC, std::generic_category(), "cannot start " + path);
}

std::string resolveOrThrow(const std::string& program, const std::string& ownFolder) {
  std::string path = findProgram(program, ownFolder);
  if (!path.empty()) return path;
  if (program.find('/') != std::string::npos) throwCannotStart(program);
  throw std::system_error(ENOENT, std::generic_category(), "cannot start " + program);
}

}  // namespace

std::string findProgram(const std::string& name, const std::string& ownFolder) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : std::string();
  if (!ownFolder.empty()) {
    std::string candidate = joinPath(ownFolder, name);
    if (isExecutableFile(candidate)) return candidate;
  }
  const char* pathVar = std::getenv("PATH");
  std::string_view rest = pathVar ? pathVar : "/usr/bin:/bin";
  while (true) {
    size_t colon = rest.find(':');
    std::string folder(rest.substr(0, colon));
    std::string candidate = joinPath(folder.empty() ? "." : folder, name);
    if (isExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

CapturedProcess CapturedProcess::start(const std::string& program,
                                       const std::vector<std::string>& args,
                                       const std::string& ownFolder) {
  std::string path = resolveOrThrow(program, ownFolder);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    throw std::system_error(errno, std::generic_category(), "cannot create a pipe");

  SpawnSetup setup;
  ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  UniqueFd readEnd(fds[0]);
  UniqueFd writeEnd(fds[1]);
  ::posix_spawn_file_actions_adddup2(&setup.actions, writeEnd.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const pid_t pid = setup.spawn(path, program, args, environ);
  writeEnd.close();  // only the child writes; our copy would keep the end of output from coming
  return CapturedProcess(pid, std::move(readEnd));
}

CapturedProcess::CapturedProcess(CapturedProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_output(std::move(other.m_output)) {}

CapturedProcess& CapturedProcess::operator=(CapturedProcess&& other) noexcept {
  if (this != &other) {
    release();
    m_pid = std::exchange(other.m_pid, -1);
    m_output = std::move(other.m_output);
  }
  return *this;
}

CapturedProcess::~CapturedProcess() { release(); }

void CapturedProcess::release() {
  m_output.close();
  reapLater(m_pid);
  m_pid = -1;
}

std::size_t CapturedProcess::read(char* buffer, std::size_t size) {
  while (true) {
    ssize_t got = ::read(m_output.get(), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR)
      throw std::system_error(errno, std::generic_category(), "cannot read the program's output");
  }
}

pid_t startDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& pathFirst) {
  std::string path = resolveOrThrow(program, pathFirst);

  // The child's environment: ours, with PATH led by pathFirst when one is given.
  std::vector<std::string> env;
  const char* oldPath = std::getenv("PATH");
  for (char** entry = environ; *entry; ++entry)
    if (pathFirst.empty() || std::strncmp(*entry, "PATH=", 5) != 0) env.emplace_back(*entry);
  if (!pathFirst.empty())
    env.push_back("PATH=" + pathFirst + (oldPath && *oldPath ? std::string(":") + oldPath : ""));
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  SpawnSetup setup;
  ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Its own process group: a terminal's Ctrl-C meant for the console does not reach it.
  ::posix_spawnattr_setpgroup(&setup.attr, 0);
  setup.flags |= POSIX_SPAWN_SETPGROUP;
  pid_t pid = setup.spawn(path, program, args, envp.data());
  reapLater(pid);
  return pid;
}

}  // namespace platform::process
