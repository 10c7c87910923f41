// Writing a CGI reply: the header block lighttpd reads, then the body.
#include "webexec/shared/cgi_reply.h"

#include <cerrno>

namespace webexec {
namespace {

const char* reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Statuses other than these three still get a reason word, so the line stays well formed.
    default: return "Status";
  }
}

}  // namespace

std::string httpDate(std::time_t when) {
  std::tm utc{};
  // The time is formatted in UTC. The 29-character result fits the 40-byte buffer.
  gmtime_r(&when, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

std::string formatReplyHead(const CgiReply& reply, std::uint64_t contentLength) {
  std::string head = "Status: " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
  if (!reply.contentType.empty()) head += "Content-Type: " + reply.contentType + "\r\n";
  // The length is written even for an empty body ("Content-Length: 0").
  head += "Content-Length: " + std::to_string(contentLength) + "\r\n";
  for (const auto& cookie : reply.cookies) {
    head += "Set-Cookie: " + cookie.name + "=" + cookie.value;
    // An expiry of 0 leaves the cookie without an Expires attribute.
    if (cookie.expires != 0) head += "; Expires=" + httpDate(cookie.expires);
    head += "\r\n";
  }
  head += "\r\n";
  return head;
}

void sendReply(const CgiReply& reply, std::FILE* out, std::error_code& error) {
  error.clear();
  std::string head = formatReplyHead(reply, reply.body.size());
  bool ok = std::fwrite(head.data(), 1, head.size(), out) == head.size();
  ok = ok && std::fwrite(reply.body.data(), 1, reply.body.size(), out) == reply.body.size();
  // The flush runs even after a failed write. errno is taken from whichever call failed last.
  if (std::fflush(out) != 0 || !ok) error = std::error_code(errno, std::generic_category());
}

}  // namespace webexec
