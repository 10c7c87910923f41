// Whole-file reading that never fails loudly, and whole-file replacing.
#pragma once

#include <string>
#include <string_view>

namespace common {

// The file's bytes; empty without a log line when there is no file, empty and a log line when
// it cannot be read.
std::string getFileContent(const std::string& path);

// Reads a whole file into `bytes` (left alone on failure), without any log line; false when it
// cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes);

// Writes `data` to a temporary file in the same folder, flushes it to disk, renames it over
// `path` and flushes the folder, so a reader (and a restart after a power cut) sees the old file
// or the new one, never a part. Temporary files of killed writers older than a minute are
// removed first, unless `stale` is Keep: a folder written on every request (the session folder)
// is tidied at a rarer moment, since listing it costs more the more files it holds. Throws
// std::runtime_error when it cannot; the old file then stays.
enum class StaleTemporaries { Remove, Keep };
void writeFileWhole(const std::string& path, std::string_view data,
                    StaleTemporaries stale = StaleTemporaries::Remove);

// Removes "<name>.tmp<digits>" files older than a minute from `folder`.
void removeStaleTemporaries(const std::string& folder);

// fsync of a folder, so that a rename or a new name in it survives a power cut.
bool syncFolder(const std::string& folder);

}  // namespace common
