// The archive reader over a POSIX file descriptor.
#include "webexec/jtresdata/archivefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

namespace jtresdata {
namespace {

constexpr std::int64_t kHeaderSize = 6;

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

}  // namespace

ArchiveFile::ArchiveFile(ArchiveFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      fileSize_(other.fileSize_),
      indexLength_(other.indexLength_),
      shift_(other.shift_),
      index_(std::move(other.index_)) {}

ArchiveFile& ArchiveFile::operator=(ArchiveFile&& other) noexcept {
  if (this == &other)
    return *this;
  close();
  fd_ = std::exchange(other.fd_, -1);
  fileSize_ = other.fileSize_;
  indexLength_ = other.indexLength_;
  shift_ = other.shift_;
  index_ = std::move(other.index_);
  return *this;
}

ArchiveFile::~ArchiveFile() { close(); }

void ArchiveFile::close() {
  if (fd_ >= 0)
    ::close(fd_);  // read-only descriptor: nothing to lose on a failed close
  fd_ = -1;
}

ArchiveStatus ArchiveFile::open(const std::string& path) {
  close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT || errno == ENOTDIR ? ArchiveStatus::missing : ArchiveStatus::cannotOpen;
  fd_ = fd;
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    // A folder is no archive file at all, like a missing one; anything else is unreadable.
    const bool folder = S_ISDIR(info.st_mode);
    close();
    return folder ? ArchiveStatus::missing : ArchiveStatus::cannotOpen;
  }
  fileSize_ = info.st_size;
  return ArchiveStatus::ok;
}

ArchiveStatus ArchiveFile::readIndex() {
  shift_ = 0;  // the header itself is plain text
  indexLength_ = 0;
  index_.clear();
  std::string header;
  const auto headerStatus = readShifted(0, kHeaderSize, header, ArchiveStatus::badHeader);
  if (headerStatus != ArchiveStatus::ok)
    return headerStatus;
  const auto indexLength = parseHex(std::string_view(header).substr(0, 4));
  const auto shift = parseHex(std::string_view(header).substr(4, 2));
  if (!indexLength || !shift)
    return ArchiveStatus::badHeader;
  indexLength_ = *indexLength;
  shift_ = static_cast<std::uint8_t>(*shift);
  return readShifted(kHeaderSize, indexLength_, index_, ArchiveStatus::shortIndex);
}

ArchiveStatus ArchiveFile::readEntry(const EntryPlace& place, std::string& body) const {
  return readShifted(kHeaderSize + indexLength_ + place.offset, place.length, body,
                     ArchiveStatus::shortEntry);
}

ArchiveStatus ArchiveFile::readShifted(std::int64_t position, std::int64_t length,
                                       std::string& out, ArchiveStatus whenShort) const {
  out.clear();
  if (fd_ < 0)
    return ArchiveStatus::readFailed;
  // Checked against the size first so that a length from a broken index never sizes a buffer
  // larger than the file; the read loop below still stops at the real end of the file.
  if (position < 0 || length < 0 || position > fileSize_ || length > fileSize_ - position)
    return whenShort;
  out.resize(static_cast<std::size_t>(length));
  std::int64_t done = 0;
  while (done < length) {
    const auto wanted = std::min(kReadChunk, length - done);
    const ssize_t got = ::pread(fd_, out.data() + done, static_cast<std::size_t>(wanted),
                                static_cast<off_t>(position + done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) {
      out.clear();
      return got == 0 ? whenShort : ArchiveStatus::readFailed;
    }
    for (char* p = out.data() + done, *end = p + got; p != end; ++p)
      *p = static_cast<char>(static_cast<std::uint8_t>(*p) - shift_);
    done += got;
  }
  return ArchiveStatus::ok;
}

}  // namespace jtresdata
