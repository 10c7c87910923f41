// Netascii (RFC 764 as RFC 1350 uses it): a line feed goes out as CR LF, a carriage return as CR NUL.
#include "tftpd/block_reader.h"

#include <cerrno>

namespace tftpd {
namespace {
// Raw bytes read per refill in netascii mode.
constexpr std::size_t kRawChunk = 16 * 1024;
}

BlockReader::BlockReader(UniqueFd file, bool netascii) : m_file(std::move(file)), m_netascii(netascii) {
  if (m_netascii) m_raw.resize(kRawChunk);
}

long BlockReader::read(char* out, std::size_t size) {
  return m_netascii ? readNetascii(out, size) : readRaw(out, size);
}

// Reads until size bytes are in, retrying on EINTR, so a short count means end of file.
long BlockReader::readRaw(char* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(m_file.get(), out + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

long BlockReader::readNetascii(char* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    // The second byte of a pair that did not fit goes out first: with one byte of room and a line
    // feed next, CR ends this block and LF starts the next.
    if (m_pending >= 0) {
      out[done++] = static_cast<char>(m_pending);
      m_pending = -1;
      continue;
    }
    if (m_rawPos == m_rawEnd) {
      if (m_eof) break;
      long n = readRaw(m_raw.data(), m_raw.size());
      if (n < 0) return -1;
      m_rawPos = 0;
      m_rawEnd = static_cast<std::size_t>(n);
      // A short refill marks the end, so once these bytes are used the loop stops without another
      // read.
      m_eof = m_rawEnd < m_raw.size();
      continue;
    }
    char c = m_raw[m_rawPos++];
    if (c == '\n') {
      out[done++] = '\r';
      m_pending = '\n';
    } else if (c == '\r') {
      out[done++] = '\r';
      m_pending = '\0';
    } else {
      out[done++] = c;
    }
  }
  return static_cast<long>(done);
}

}  // namespace tftpd
