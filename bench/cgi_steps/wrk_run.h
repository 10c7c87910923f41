// One wrk run against a local lighttpd, each request carrying the next cookie of a rotating list.
#pragma once

#include <string>
#include <vector>

namespace benchsupport {

struct WrkFigures {
  double requestsPerSecond = 0;
  long failed = 0;  // non-2xx/3xx replies and socket errors
};

// wrk with 2 threads and 16 connections for `seconds` on http://127.0.0.1:port + path; each
// request sends "Cookie: jtws=<next id>" (none when `cookies` is empty). Throws when wrk fails.
WrkFigures runWrk(int port, const std::string& path, const std::vector<std::string>& cookies, int seconds,
                  const std::string& scratchDir);

}  // namespace benchsupport
