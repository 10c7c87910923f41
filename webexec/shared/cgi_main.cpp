// The shared CGI program body and glibc malloc settings for short-lived request processes.
#include "webexec/shared/cgi_main.h"

#include "common/log.h"
#include "webexec/shared/cgi_reply.h"
#include "webexec/shared/heap_setup.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

extern char** environ;

namespace webexec {

void tuneHeapForOneRequest() {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);  // large blocks from the heap, not one mapping each
  mallopt(M_TRIM_THRESHOLD, 256 << 20);  // never give memory back mid-request
  mallopt(M_TOP_PAD, 8 << 20);           // grow in steps of 8 MiB
  allowHugePageHeap();
}

void runCgiProgram(const char* program, RequestHandler handler, RequestBody body) {
  tuneHeapForOneRequest();
  try {
    const CgiRequest request = readCgiRequest(environ, body == RequestBody::Read ? stdin : nullptr);
    if (request.overLimit) {
      common::doLog(std::string(program) + ": request over the size or field limit, not handled");
      sendReply(CgiReply{}, stdout);
      endRequestProcess(0);
    }
    handler(request, stdout);
  } catch (const std::exception& error) {
    // The handler has sent its reply (the empty one when nothing else could): only a log line.
    common::doLog(std::string(program) + " Exception: " + error.what());
  }
  endRequestProcess(0);
}

void endRequestProcess(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace webexec
