// Reads the packed asset archive: a hex header (index length, shift), the shifted index text and
// the shifted entries, in reads of at most 1024 bytes, without loading the whole file.
#pragma once

#include "webexec/jtresdata/archiveindex.h"

#include <cstdint>
#include <string>

namespace jtresdata {

// Bytes asked for by one read of the archive.
inline constexpr std::int64_t kReadChunk = 1024;

enum class ArchiveStatus {
  ok,
  missing,     // no such file
  cannotOpen,  // there, but not a readable regular file
  badHeader,   // fewer than 6 bytes, or a header byte that is not a hex digit
  shortIndex,  // the index reaches past the end of the file
  shortEntry,  // the entry reaches past the end of the file
  readFailed,  // the system refused a read
};

// One open archive. Move-only; closes its file when it goes.
class ArchiveFile {
 public:
  ArchiveFile() = default;
  ArchiveFile(ArchiveFile&& other) noexcept;
  ArchiveFile& operator=(ArchiveFile&& other) noexcept;
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;
  ~ArchiveFile();

  ArchiveStatus open(const std::string& path);

  // Reads the header and the index; afterwards indexText() holds the index with the shift taken off.
  ArchiveStatus readIndex();
  const std::string& indexText() const { return index_; }
  std::uint8_t shift() const { return shift_; }

  // The entry's bytes with the shift taken off, replacing `body`; on failure `body` is cleared.
  ArchiveStatus readEntry(const EntryPlace& place, std::string& body) const;

 private:
  // Reads `length` bytes at `position` into `out` in chunks, taking the shift off each chunk.
  ArchiveStatus readShifted(std::int64_t position, std::int64_t length, std::string& out,
                            ArchiveStatus whenShort) const;
  void close();

  int fd_ = -1;
  std::int64_t fileSize_ = 0;
  std::int64_t indexLength_ = 0;
  std::uint8_t shift_ = 0;
  std::string index_;
};

}  // namespace jtresdata
