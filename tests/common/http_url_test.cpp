/*
 * Checks how parseHttpUrl splits an http URL into host, port, host-and-port and request target,
 * and which URLs it refuses with std::invalid_argument.
 */
#include "common/http_url.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace common {
namespace {

// The port falls back to "80" when absent or empty while hostAndPort keeps the text as written
// ("host:"); brackets leave only the host, user info and fragment are dropped, and a missing path
// becomes "/", so "?q" turns into "/?q".
TEST(HttpUrlTest, SplitsTheFormsSent) {
  struct Case {
    std::string url, host, port, hostAndPort, target;
  };
  const Case cases[] = {
      {"http://10.0.0.5:8416/c1/ident/x?y=1", "10.0.0.5", "8416", "10.0.0.5:8416", "/c1/ident/x?y=1"},
      {"http://10.0.0.5/", "10.0.0.5", "80", "10.0.0.5", "/"},
      {"http://server.local", "server.local", "80", "server.local", "/"},
      {"HTTP://Server:81?q", "Server", "81", "Server:81", "/?q"},
      {"http://[::1]:8416/a%23b", "::1", "8416", "[::1]:8416", "/a%23b"},
      {"http://[fe80::1]/", "fe80::1", "80", "[fe80::1]", "/"},
      {"http://user@host:90/p", "host", "90", "host:90", "/p"},
      {"http://host:/p", "host", "80", "host:", "/p"},
      {"http://host/p#part", "host", "80", "host", "/p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const HttpUrl parts = parseHttpUrl(c.url);
    EXPECT_EQ(parts.host, c.host);
    EXPECT_EQ(parts.port, c.port);
    EXPECT_EQ(parts.hostAndPort, c.hostAndPort);
    EXPECT_EQ(parts.target, c.target);
  }
}

// Refused: other schemes including https, a broken bracket, an empty host, a port that is named,
// signed or out of range like 70000, and a URL with no scheme.
TEST(HttpUrlTest, RefusesWhatCannotBeSent) {
  for (const std::string url : {"", "ftp://127.0.0.1/x", "https://host/", "http://[::1/", "http://[::1]x/", "http:///p",
                                "http://:80/", "http://host:http/", "http://host:+80/", "http://host:70000/", "10.0.0.5/x"}) {
    SCOPED_TRACE(url);
    EXPECT_THROW(parseHttpUrl(url), std::invalid_argument);
  }
}

}  // namespace
}  // namespace common
