// The CGI reply: status, content type, cookies and body, written to stdout in one piece.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>
#include <vector>

namespace webexec {

struct CgiCookie {
  std::string name;
  std::string value;
  std::time_t expires = 0;  // universal time; 0 = no expiry attribute
};

struct CgiReply {
  int status = 200;
  std::string contentType;
  std::string body;
  std::vector<CgiCookie> cookies;
};

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::string httpDate(std::time_t when);

// The header block (Status, Content-Type, Content-Length, Set-Cookie) ended by an empty line.
std::string formatReplyHead(const CgiReply& reply, std::uint64_t contentLength);

// Writes head and body to `out` and flushes it; `error` when that fails.
void sendReply(const CgiReply& reply, std::FILE* out, std::error_code& error);

}  // namespace webexec
