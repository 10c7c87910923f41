// Whole-file reading that never fails loudly.
#pragma once

#include <string>

namespace common {

// The file's bytes; empty without a log line when there is no file, empty and a log line when
// it cannot be read.
std::string getFileContent(const std::string& path);

}  // namespace common
