// The shared CGI program body and glibc malloc settings for short-lived request processes.
#include "webexec/shared/cgi_main.h"

#include "common/log.h"
#include "webexec/shared/heap_setup.h"
#include "webexec/shared/runtime.h"
#include "webexec/shared/termination_guard.h"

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

void finishRequest(const char* program, HandledRequest& handled, SessionStore& store, std::FILE* out) {
  {
    // The web server ends us once the reply is complete: what follows it must not be cut off.
    TerminationGuard guard;
    std::error_code ignored;  // a client that went away is nobody's loss here
    sendReply(handled.reply, out, ignored);
    if (handled.afterReply) handled.afterReply(handled.reply);
    store.release();
  }
  if (!handled.failure) return;
  try {
    std::rethrow_exception(handled.failure);
  } catch (const std::exception& error) {
    common::doLog(std::string(program) + " Exception: " + error.what());
  } catch (...) {
    common::doLog(std::string(program) + " Exception: unknown error");
  }
}

void runCgiProgram(const char* program, RequestHandler handler, RequestLimits limits) {
  tuneHeapForOneRequest();
  SessionStore store(getBasePath());
  HandledRequest handled;
  try {
    const CgiRequest request = readCgiRequest(environ, limits.body == RequestBody::Read ? stdin : nullptr);
    if (request.overLimit && limits.overLimit == OverLimit::Refuse) {
      common::doLog(std::string(program) + ": request over the size or field limit, not handled");
    } else {
      handled = handler(request, store);
    }
  } catch (...) {
    handled = HandledRequest{};
    handled.failure = std::current_exception();
  }
  finishRequest(program, handled, store, stdout);
  endRequestProcess(0);
}

void endRequestProcess(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace webexec
