// CGI reply writing through one gathered write, and the web root from /proc/self/exe.
#include "webexec/jtresdata/cgiframe.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace jtresdata {
namespace {

// Only the statuses this program sends have a phrase; any other number is written with "Unknown".
const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Unknown";
  }
}

}  // namespace

std::string programWebRoot() {
  // read_symlink gives the program's resolved path and throws std::filesystem::filesystem_error on
  // failure; the first parent_path drops the file name, the next two climb to the web root.
  const auto program = std::filesystem::read_symlink("/proc/self/exe");
  return program.parent_path().parent_path().parent_path().string();
}

std::string cgiHeader(const AssetReply& reply) {
  std::string header = "Status: " + std::to_string(reply.status) + " " + reasonPhrase(reply.status);
  header += "\r\nContent-Type: " + reply.contentType;
  header += "\r\nContent-Length: " + std::to_string(reply.body.size());
  header += "\r\n\r\n";
  return header;
}

bool sendReply(const AssetReply& reply) {
  const std::string header = cgiHeader(reply);
  // const_cast is needed only because iovec's base pointer is non-const; writev reads from these
  // buffers.
  iovec parts[2] = {{const_cast<char*>(header.data()), header.size()},
                    {const_cast<char*>(reply.body.data()), reply.body.size()}};
  std::size_t partIndex = 0;
  while (partIndex < 2) {
    const ssize_t written = ::writev(STDOUT_FILENO, parts + partIndex, static_cast<int>(2 - partIndex));
    if (written < 0 && errno == EINTR)
      continue;
    if (written < 0)
      return false;
    // Advance past what went out; a pipe may take less than everything at once.
    auto left = static_cast<std::size_t>(written);
    // Example: a 60-byte header, a 1000-byte body and 100 bytes written leave partIndex 1 and left
    // 40, so the body resumes 40 bytes in with 960 to go. An empty body is passed over here as
    // well, since left >= 0.
    while (partIndex < 2 && left >= parts[partIndex].iov_len) {
      left -= parts[partIndex].iov_len;
      ++partIndex;
    }
    if (partIndex < 2) {
      parts[partIndex].iov_base = static_cast<char*>(parts[partIndex].iov_base) + left;
      parts[partIndex].iov_len -= left;
    }
  }
  return true;
}

}  // namespace jtresdata
