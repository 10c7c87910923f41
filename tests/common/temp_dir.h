// Test helper: a fresh folder under the system's temporary folder, removed with its content.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace common::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ovl-common-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer it is given with a unique suffix and makes the
    // folder, so the pattern must be a writable string.
    m_path = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    // The error_code form keeps the destructor from throwing if removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }

  // Makes any missing parent folders, so a name like "a/b.txt" works, and returns the file's full
  // path.
  std::string write(const std::string& name, const std::string& content) const {
    const auto file = m_path / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
  }

 private:
  std::filesystem::path m_path;
};

}  // namespace common::testing
