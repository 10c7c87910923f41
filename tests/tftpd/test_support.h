// Small fixtures of the boot file server's tests: a temporary folder, file contents, commands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "tftpd/server.h"

namespace tftpd::test {

// A fresh folder under /tmp, removed with everything in it at the end of the test.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path write(const std::string& name, const std::string& content) const;

 private:
  std::filesystem::path m_path;
};

// The server's settings for a test: a free port on 127.0.0.1.
Settings loopbackSettings();

// Bytes that differ from block to block, so that a lost, doubled or swapped block shows.
std::string patternBytes(std::size_t size, std::uint32_t seed = 1);

std::string readFile(const std::filesystem::path& path);

// Runs a shell command line; its exit status (-1 when it did not end normally).
int runCommand(const std::string& commandLine);

// True when `program` is found on PATH.
bool haveProgram(const std::string& program);

}  // namespace tftpd::test
