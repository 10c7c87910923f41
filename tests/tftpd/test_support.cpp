// Fixtures of the boot file server's tests.
#include "test_support.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tftpd::test {

Settings loopbackSettings() {
  Settings settings;
  // Port 0 has the kernel pick a free port, and binding to loopback keeps the server off other
  // interfaces.
  settings.port = 0;
  settings.bindAddress = INADDR_LOOPBACK;
  return settings;
}

std::string patternBytes(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  // The seed is mixed into the start state, so different seeds give different streams.
  std::uint32_t state = seed * 2654435761u + 1;
  for (char& c : bytes) {
    state = state * 1664525u + 1013904223u;  // a plain LCG: reproducible and cheap
    // Only the top byte is kept, because the low bits of this generator repeat with short periods.
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

std::size_t entriesIn(const std::filesystem::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

int runCommand(const std::string& commandLine) {
  int status = std::system(commandLine.c_str());
  // A shell that could not run and a command ended by a signal both give -1.
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool haveProgram(const std::string& program) {
  return runCommand("command -v " + program + " >/dev/null 2>&1") == 0;
}

}  // namespace tftpd::test
