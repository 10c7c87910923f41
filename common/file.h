// Whole-file reading that never fails loudly, and whole-file replacing.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace common {

// The file's bytes; empty without a log line when there is no file, empty and a log line when
// it cannot be read.
std::string getFileContent(const std::string& path);

// Reads a whole file into `bytes` (left alone on failure), without any log line; `error` tells
// why it could not be read.
bool readFile(const std::string& path, std::string& bytes, std::error_code& error);
// The same, throwing std::system_error.
std::string readFile(const std::string& path);

// readFile for callers that need no reason: false when the file cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes);

// Writes `data` to a temporary file in the same folder and renames it over `path`, so a reader
// sees the old file or the new one, never a part. Throws std::runtime_error when it cannot.
void writeFileWhole(const std::string& path, std::string_view data);

}  // namespace common
