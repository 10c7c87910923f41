// The bytes of a served file, block by block: as stored (octet) or converted to netascii.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/unique_fd.h"

namespace tftpd {

using platform::UniqueFd;

class BlockReader {
 public:
  BlockReader(UniqueFd file, bool netascii);

  // Fills up to `size` bytes; fewer only at the end of the data. -1 when reading fails.
  long read(char* out, std::size_t size);

 private:
  long readRaw(char* out, std::size_t size);
  long readNetascii(char* out, std::size_t size);

  UniqueFd m_file;
  bool m_netascii;
  // Netascii only: raw bytes not yet converted, and the second byte of a pair that did not fit.
  std::vector<char> m_raw;
  std::size_t m_rawPos = 0;
  std::size_t m_rawEnd = 0;
  int m_pending = -1;
  bool m_eof = false;
};

}  // namespace tftpd
