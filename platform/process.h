// Child programs: start one with its standard output captured, or start one detached.
// Stands in for the Windows process start with a hidden window (there is no window here).
#pragma once

#include "platform/unique_fd.h"

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace platform::process {

// Where a program given without a folder is found: first in `ownFolder` (the starting program's
// own folder, as Windows searches the application's folder first), then along PATH. A name with a
// "/" is taken as it stands. Empty when nothing executable is found.
std::string findProgram(const std::string& name, const std::string& ownFolder);

// A running child whose standard output is a pipe to us. Its standard input and error are
// /dev/null: input is never written, and an unread error pipe could fill up and stall the child.
// Move-only; the destructor closes the pipe and reaps the child once it ends, without waiting
// for it and without terminating it.
class CapturedProcess {
 public:
  // Starts `program` (found as findProgram says) with `args` as argv[1..].
  // Throws std::system_error when the program cannot be started.
  static CapturedProcess start(const std::string& program, const std::vector<std::string>& args,
                               const std::string& ownFolder);

  CapturedProcess(CapturedProcess&& other) noexcept;
  CapturedProcess& operator=(CapturedProcess&& other) noexcept;
  CapturedProcess(const CapturedProcess&) = delete;
  CapturedProcess& operator=(const CapturedProcess&) = delete;
  ~CapturedProcess();

  // Reads up to `size` bytes of the child's output; 0 once the child has closed it.
  // Throws std::system_error on a read failure.
  std::size_t read(char* buffer, std::size_t size);

  pid_t pid() const { return m_pid; }

 private:
  CapturedProcess(pid_t pid, UniqueFd output) : m_pid(pid), m_output(std::move(output)) {}
  void release();

  pid_t m_pid = -1;
  UniqueFd m_output;
};

// Starts `program` with `args` and returns at once; all three standard streams are /dev/null.
// `pathFirst`, when not empty, is put in front of PATH in the child's environment, so commands
// that the child runs by name are found there first. The child is reaped when it ends.
// Returns the child's process id. Throws std::system_error when the program cannot be started.
pid_t startDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& pathFirst);

}  // namespace platform::process
