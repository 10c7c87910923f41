// Test helpers for the asset archive: archives built byte by byte, a scratch web root, and a
// runner that starts a CGI program with a CGI environment and captures its reply.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace jtresdata_test {

inline std::string shifted(std::string bytes, std::uint8_t shift) {
  for (char& c : bytes)
    c = static_cast<char>(static_cast<std::uint8_t>(c) + shift);
  return bytes;
}

// Header "LLLLnn" for the index text, then index and entries each shifted up by `shift`.
inline std::string buildArchive(const std::string& indexText, const std::string& entries,
                                std::uint8_t shift) {
  char header[7];
  std::snprintf(header, sizeof header, "%04X%02X", static_cast<unsigned>(indexText.size()),
                static_cast<unsigned>(shift));
  return header + shifted(indexText, shift) + shifted(entries, shift);
}

// Index lines for entries laid one after another, in the given order, joined by CR LF.
struct Entry {
  std::string name;
  std::string content;
};
inline std::string buildArchive(const std::vector<Entry>& entries, std::uint8_t shift) {
  std::string index, area;
  for (const auto& e : entries) {
    if (!index.empty())
      index += "\r\n";
    index += e.name + "=" + std::to_string(area.size()) + "," + std::to_string(e.content.size());
    area += e.content;
  }
  return buildArchive(index, area, shift);
}

// Bytes 0..255 repeated up to `size`: every byte value appears, chunk edges are visible.
inline std::string patternBytes(std::size_t size, unsigned seed = 0) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  return bytes;
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(),
                                                               static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "jtresdata-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
      throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;  // a leftover temporary folder is harmless
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct ProgramRun {
  int exitCode = -1;
  std::string out;
};

// Runs `program` with exactly `env` as its environment and `args`, reading its standard output
// to the end; standard error goes to `errFile`.
inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env,
                             const std::filesystem::path& errFile) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0)
    throw std::runtime_error("pipe failed");
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : env)
    envStrings.push_back(k + "=" + v);
  std::vector<char*> envp, argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (auto& s : envStrings)
    envp.push_back(s.data());
  envp.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0)
      ::dup2(err, STDERR_FILENO);
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0)
      ::dup2(null, STDIN_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  ProgramRun run;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    run.out.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace jtresdata_test
