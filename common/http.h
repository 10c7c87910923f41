// Blocking HTTP GET and POST to the site exam server: one connection per call, the fixed user
// agent, success only on status 200.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace common {

inline constexpr const char* kUserAgent = "Ovela/4.0 (Multiplatform) Ruv/20200101 Quill/1.0";

// Every call names the longest reply body it takes (`replyLimit`, in bytes): a longer reply is a
// failed call, told in its exception line, and none of it is kept. common/site_server.h gives the
// limit of each request.

// GET of "http://" + server + "/" + path; `server` is "host:port" of the site exam server.
bool doSrvGet(const std::string& server, const std::string& path, std::size_t replyLimit, std::string& reply);

// GET of a whole url; on 200 the body is written into `stream` from position 0 (not truncated).
// Bytes a url may not hold as they stand, "#" among them, are sent percent-encoded.
bool doSrvGet2(const std::string& url, std::size_t replyLimit, std::string& stream);

// The longest one GET or POST may take, connection included, so that a dead server cannot hold
// a process for ever. 90 s unless changed (tests shorten it).
void setHttpTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds httpTimeout();

// POST of `data` as application/x-www-form-urlencoded to the same url doSrvGet builds.
bool doSrvPost(const std::string& server, const std::string& path, const std::string& data, std::size_t replyLimit,
               std::string& reply);

}  // namespace common
