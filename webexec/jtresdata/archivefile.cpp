// The archive reader over a POSIX file descriptor.
#include "webexec/jtresdata/archivefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <string>

namespace jtresdata {
namespace {

// The header is four hex digits of index length followed by two hex digits of shift; the index
// starts right after it, and the entries start after the index.
constexpr std::int64_t kHeaderSize = 6;

// Accepts upper- or lower-case hex digits and rejects any other character; an empty view would
// give 0, but readIndex only passes four or two digits.
std::optional<unsigned> parseHex(std::string_view digits) {
  unsigned value = 0;
  for (char c : digits) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

class ArchiveCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "resdata archive"; }
  std::string message(int value) const override {
    switch (static_cast<ArchiveError>(value)) {
      case ArchiveError::Missing: return "no archive file";
      case ArchiveError::CannotOpen: return "archive cannot be opened";
      case ArchiveError::BadHeader: return "archive header is not hexadecimal";
      case ArchiveError::ShortIndex: return "index past the end of the file";
      case ArchiveError::ShortEntry: return "entry past the end of the file";
      case ArchiveError::ReadFailed: return "archive read failed";
    }
    return "unknown archive error";
  }
};

}  // namespace

std::error_code make_error_code(ArchiveError error) {
  static const ArchiveCategory category;
  return {static_cast<int>(error), category};
}

void ArchiveFile::open(const std::string& path, std::error_code& error) {
  error.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // errno is taken right after ::open, before later calls can overwrite it; ENOENT or ENOTDIR make
  // the archive Missing, any other open error CannotOpen.
  const int openError = errno;
  file_ = platform::UniqueFd(fd);
  if (!file_.valid()) {
    error = openError == ENOENT || openError == ENOTDIR ? ArchiveError::Missing : ArchiveError::CannotOpen;
    return;
  }
  struct stat info {};
  if (::fstat(file_.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    // A folder is no archive file at all, like a missing one; anything else is unreadable.
    error = S_ISDIR(info.st_mode) ? ArchiveError::Missing : ArchiveError::CannotOpen;
    file_.close();  // read-only descriptor: nothing to lose on a failed close
    return;
  }
  // readShifted checks every requested range against this size before it sizes a buffer.
  fileSize_ = info.st_size;
}

void ArchiveFile::readIndex(std::error_code& error) {
  // Zeroing the shift lets the header bytes through unchanged; the index and its length are reset
  // too, so a failed call leaves nothing from an earlier read.
  shift_ = 0;  // the header itself is plain text
  indexLength_ = 0;
  index_.clear();
  std::string header;
  // A file shorter than 6 bytes fails the range check in readShifted and so reports BadHeader.
  readShifted(0, kHeaderSize, header, ArchiveError::BadHeader, error);
  if (error) return;
  // Example: header "00200A" gives an index length of 0x0020 = 32 bytes and a shift of 0x0A = 10.
  const auto indexLength = parseHex(std::string_view(header).substr(0, 4));
  const auto shift = parseHex(std::string_view(header).substr(4, 2));
  if (!indexLength || !shift) {
    error = ArchiveError::BadHeader;
    return;
  }
  indexLength_ = *indexLength;
  // Two hex digits never exceed 0xFF, so the cast loses nothing.
  shift_ = static_cast<std::uint8_t>(*shift);
  readShifted(kHeaderSize, indexLength_, index_, ArchiveError::ShortIndex, error);
}

std::string ArchiveFile::readEntry(const EntryPlace& place, std::error_code& error) const {
  std::string body;
  // Entry offsets count from the end of the index: with a 32-byte index, offset 100 starts at file
  // byte 6 + 32 + 100 = 138.
  readShifted(kHeaderSize + indexLength_ + place.offset, place.length, body, ArchiveError::ShortEntry, error);
  return body;
}

void ArchiveFile::readShifted(std::int64_t position, std::int64_t length, std::string& out, ArchiveError whenShort,
                              std::error_code& error) const {
  error.clear();
  out.clear();
  if (!file_.valid()) {
    error = ArchiveError::ReadFailed;
    return;
  }
  // Checked against the size first so that a length from a broken index never sizes a buffer
  // larger than the file; the read loop below still stops at the real end of the file.
  if (position < 0 || length < 0 || position > fileSize_ || length > fileSize_ - position) {
    error = whenShort;
    return;
  }
  out.resize(static_cast<std::size_t>(length));
  std::int64_t done = 0;
  while (done < length) {
    const auto wanted = std::min(kReadChunk, length - done);
    // pread reads at an explicit position and moves no shared file offset, which lets this method
    // stay const.
    const ssize_t got = ::pread(file_.get(), out.data() + done, static_cast<std::size_t>(wanted),
                                static_cast<off_t>(position + done));
    if (got < 0 && errno == EINTR)
      continue;
    // Zero bytes means the file ended before the range did and gives whenShort; a negative result
    // gives ReadFailed; either way the partial output is cleared, so callers get an empty string.
    if (got <= 0) {
      out.clear();
      error = got == 0 ? std::error_code(whenShort) : std::error_code(ArchiveError::ReadFailed);
      return;
    }
    // The shift is taken off modulo 256: a stored byte 0x05 with shift 10 becomes 0xFB.
    for (char* p = out.data() + done, *end = p + got; p != end; ++p)
      *p = static_cast<char>(static_cast<std::uint8_t>(*p) - shift_);
    done += got;
  }
}

}  // namespace jtresdata
