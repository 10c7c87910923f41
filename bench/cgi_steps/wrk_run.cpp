// Runs wrk with a Lua script that rotates session cookies and reads its summary.
#include "bench/cgi_steps/wrk_run.h"

#include "tests/support/files.h"
#include "tests/support/process.h"

#include <regex>
#include <stdexcept>

namespace benchsupport {
namespace {

// The two threads start half the list apart, so that no two requests wait on one session's lock.
std::string rotatingCookieScript(const std::vector<std::string>& cookies) {
  // Ids go unescaped into a Lua table literal inside double quotes. The trailing comma is valid
  // Lua.
  std::string script = "local cookies = {";
  for (const auto& id : cookies) script += "\"" + id + "\",";
  script += "}\n";
  // setup gives each thread a start offset, advancing by half the list plus one. With 64 cookies
  // the threads start at 0 and 33, and because request increments first, their first cookies are
  // the 2nd and the 35th.
  script += R"(local started = 0
function setup(thread)
  thread:set("next", started)
  started = started + math.floor(#cookies / 2) + 1
end
function request()
  if #cookies == 0 then return wrk.format("GET") end
  next = next + 1
  return wrk.format("GET", nil, {["Cookie"] = "jtws=" .. cookies[(next % #cookies) + 1]})
end
)";
  return script;
}

long firstNumberAfter(const std::string& text, const std::string& label) {
  std::smatch match;
  // The label is used as a regex. When it is absent the result is 0, so a run whose output lacks
  // the line counts no failures.
  if (!std::regex_search(text, match, std::regex(label + "[^0-9]*([0-9]+)"))) return 0;
  return std::stol(match[1]);
}

}  // namespace

WrkFigures runWrk(int port, const std::string& path, const std::vector<std::string>& cookies, int seconds,
                  const std::string& scratchDir) {
  const std::string scriptPath = scratchDir + "/rotate.lua";
  testsupport::writeFile(scriptPath, rotatingCookieScript(cookies));
  // wrk runs from a fixed path with 2 threads, 16 connections and the given duration.
  auto run = testsupport::runProcess({"/usr/bin/wrk", "-t2", "-c16", "-d" + std::to_string(seconds) + "s", "-s",
                                      scriptPath, "http://127.0.0.1:" + std::to_string(port) + path},
                                     {{"PATH", "/usr/bin:/bin"}});
  std::smatch match;
  // A nonzero exit, or output without a Requests/sec line, throws with wrk's output.
  if (run.exitCode != 0 || !std::regex_search(run.out, match, std::regex("Requests/sec:\\s*([0-9.]+)"))) {
    throw std::runtime_error("wrk failed: " + run.out);
  }
  WrkFigures figures;
  figures.requestsPerSecond = std::stod(match[1]);
  figures.failed = firstNumberAfter(run.out, "Non-2xx or 3xx responses:");
  // When the socket errors line is present, its four counts are added to the failures.
  if (std::regex_search(run.out, match,
                        std::regex("Socket errors: connect ([0-9]+), read ([0-9]+), write ([0-9]+), timeout ([0-9]+)"))) {
    for (int i = 1; i <= 4; ++i) figures.failed += std::stol(match[i]);
  }
  return figures;
}

}  // namespace benchsupport
