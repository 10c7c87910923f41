// Reads the packed asset archive: a hex header (index length, shift), the shifted index text and
// the shifted entries, in reads of at most 1024 bytes, without loading the whole file.
#pragma once

#include "platform/unique_fd.h"
#include "webexec/jtresdata/archiveindex.h"

#include <cstdint>
#include <string>
#include <system_error>
#include <type_traits>

namespace jtresdata {

// Bytes asked for by one read of the archive.
inline constexpr std::int64_t kReadChunk = 1024;

// Why the archive could not be read.
enum class ArchiveError {
  Missing = 1,  // no such file
  CannotOpen,   // there, but not a readable regular file
  BadHeader,    // fewer than 6 bytes, or a header byte that is not a hex digit
  ShortIndex,   // the index reaches past the end of the file
  ShortEntry,   // the entry reaches past the end of the file
  ReadFailed,   // the system refused a read
};
std::error_code make_error_code(ArchiveError error);

// One open archive. Move-only; closes its file when it goes. Each operation sets `error` when it
// fails and clears it otherwise.
class ArchiveFile {
 public:
  void open(const std::string& path, std::error_code& error);

  // Reads the header and the index; afterwards indexText() holds the index with the shift taken off.
  void readIndex(std::error_code& error);
  const std::string& indexText() const { return index_; }
  std::uint8_t shift() const { return shift_; }

  // The entry's bytes with the shift taken off; empty on failure.
  std::string readEntry(const EntryPlace& place, std::error_code& error) const;

 private:
  // Reads `length` bytes at `position` into `out` in chunks, taking the shift off each chunk.
  void readShifted(std::int64_t position, std::int64_t length, std::string& out, ArchiveError whenShort,
                   std::error_code& error) const;

  platform::UniqueFd file_;
  std::int64_t fileSize_ = 0;
  std::int64_t indexLength_ = 0;
  std::uint8_t shift_ = 0;
  std::string index_;
};

}  // namespace jtresdata

template <>
struct std::is_error_code_enum<jtresdata::ArchiveError> : std::true_type {};
