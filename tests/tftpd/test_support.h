// Small fixtures of the boot file server's tests: file contents, commands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"
#include "tftpd/server.h"

namespace tftpd::test {

// The server's settings for a test: a free port on 127.0.0.1.
Settings loopbackSettings();

// Bytes that differ from block to block, so that a lost, doubled or swapped block shows.
std::string patternBytes(std::size_t size, std::uint32_t seed = 1);

// The number of entries in a folder, such as a process's open descriptors (/proc/PID/fd) or
// threads (/proc/PID/task).
std::size_t entriesIn(const std::filesystem::path& folder);

// Runs a shell command line; its exit status (-1 when it did not end normally).
int runCommand(const std::string& commandLine);

// True when `program` is found on PATH.
bool haveProgram(const std::string& program);

}  // namespace tftpd::test
