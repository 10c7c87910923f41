// Whole-file reads and writes for tests.
#pragma once

#include <string>

namespace testsupport {

// The whole file; "" when it is missing or cannot be read.
std::string readFile(const std::string& path);
// Writes `data` as the whole file, making the folders above it.
void writeFile(const std::string& path, const std::string& data);

}  // namespace testsupport
