// The parts of an "http://" url that one request needs: where to connect and what to ask for.
#pragma once

#include <string>

namespace common {

struct HttpUrl {
  std::string host;         // a name or an address; an IPv6 address without its brackets
  std::string port;         // "80" when the url names none
  std::string hostAndPort;  // as written in the url, for the Host header
  std::string target;       // path and query, always starting with "/"
};

// Splits an absolute "http://" url whose bytes are already percent-encoded where needed (no
// blanks or controls). Throws std::invalid_argument for another scheme, a missing host, an
// unclosed "[", or a port that is not a number up to 65535.
HttpUrl parseHttpUrl(const std::string& url);

}  // namespace common
