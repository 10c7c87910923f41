// Runs a CGI program the way lighttpd does: posix_spawn with the request body already waiting
// on a pipe, the reply read from another pipe; returns the wall time and the child's page faults.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace benchsupport {

// One request: the program, its whole environment, the body on stdin and the working folder.
struct CgiCall {
  std::string program;
  std::map<std::string, std::string> environment;
  std::string body;
  std::string workDir;
};

struct CgiRun {
  double ms = 0;          // from the spawn until the process has been reaped
  long minorFaults = 0;   // first-touch page faults of the child (getrusage's ru_minflt)
  long majorFaults = 0;
  int exitCode = -1;
  std::string out;        // the whole reply
};

// A prepared call: argv, environment and body are laid out once, so a timed run does no more
// than start, feed nothing, read and reap. Throws when the body does not fit a pipe's buffer.
class CgiSpawner {
 public:
  explicit CgiSpawner(CgiCall call);
  CgiRun run() const;
  const CgiCall& call() const { return m_call; }

 private:
  CgiCall m_call;
  std::vector<std::string> m_envText;
};

// The CGI environment of a request from 127.0.0.1 with the given query and jtws cookie; a
// non-empty form body makes it a POST.
std::map<std::string, std::string> cgiEnvironment(const std::string& query, const std::string& cookie,
                                                  std::size_t formBytes = 0);

// Median of a sample (the upper one of an even count); 0 for none.
double median(std::vector<double> values);

}  // namespace benchsupport
