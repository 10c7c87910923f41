// Child processes for tests: run to the end with captured output, or keep running in the background.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  int exitCode = -1;
  std::string out;
};

// Runs `argv` (argv[0] the program file) with exactly `environment` (no inherited variables),
// feeding `input` on stdin; `out` is its standard output.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                         const std::string& input = std::string(), const std::string& workDir = std::string());

// Runs `argv` with this process's environment and no input; `out` is its standard output and
// standard error together.
ProcessResult runProgram(const std::vector<std::string>& argv);

// A background child whose stdout/stderr go to a file; killed (SIGTERM, then SIGKILL) when destroyed.
// argv[0] is the program file, or a name looked up on PATH.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::vector<std::string>& argv, const std::string& logFile,
                    const std::string& workDir = std::string());
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;
  int pid() const { return m_pid; }
  bool running();
  void stop();

 private:
  int m_pid = -1;
};

// A TCP port on 127.0.0.1 that was free a moment ago, outside the kernel's range of ephemeral
// ports: the outgoing connections of tests running beside this one never take it meanwhile.
int freeLoopbackPort();
// A UDP port free on every address a moment ago, outside the ephemeral range as above.
int freeUdpPort();

// Waits until 127.0.0.1:port accepts connections; false after timeoutMs.
bool waitForPort(int port, int timeoutMs);

}  // namespace testsupport
