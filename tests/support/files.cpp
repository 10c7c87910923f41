// Whole-file reads and writes for tests.
#include "tests/support/files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

// A missing file leaves the stream unopened; its buffer then yields nothing and the result is "".
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::string& path, const std::string& data) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent, and no folder is made for it.
  if (!parent.empty()) std::filesystem::create_directories(parent);
  // Truncating makes the file exactly `data`; a failed write is not reported.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

}  // namespace testsupport
