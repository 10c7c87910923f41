// Temporary folders for tests.
#include "tests/support/temp_folder.h"

#include "tests/support/files.h"

#include <stdlib.h>

#include <stdexcept>

namespace testsupport {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ovl-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder like " + pattern);
  m_path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;  // a leftover temporary folder is harmless
  std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TempFolder::write(const std::string& name, const std::string& content) const {
  const std::filesystem::path file = m_path / name;
  writeFile(file, content);
  return file;
}

}  // namespace testsupport
