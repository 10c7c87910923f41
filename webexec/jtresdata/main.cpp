// jtresdata.cgi: serves the participant page and its assets from the web root's "resdata.bin".
#include "webexec/jtresdata/cgiframe.h"
#include "webexec/jtresdata/handler.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// Debug lines go to standard error, which the web server keeps in its error log.
void logLine(const std::string& line) { std::fprintf(stderr, "jtresdata %s\n", line.c_str()); }

}  // namespace

int main() {
  try {
    const char* query = std::getenv("QUERY_STRING");
    const auto reply = jtresdata::handleRequest(query ? query : "", jtresdata::programWebRoot(), logLine);
    if (reply)
      jtresdata::sendReply(*reply);  // a client that went away is nobody's loss here
    return 0;
  } catch (const std::exception& e) {
    logLine(std::string("HandleRequest Exception ") + e.what());
    return 1;
  }
}
