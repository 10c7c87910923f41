// The body of a CGI program that talks to the site exam server: one request per process,
// read from the CGI environment, handled, and one catch that logs what escaped.
#pragma once

#include "webexec/shared/cgi_request.h"

#include <cstdio>

namespace webexec {

using RequestHandler = void (*)(const CgiRequest& request, std::FILE* out);

// Runs `handler` for the request of this process; `program` names it in the log line of a
// failure that escaped the handler (its reply has already gone out). Ends the process.
// A program that takes no form (`body` ReadNone) never reads its request body. A request over a
// limit of the reader gets the frame's empty reply and a log line, without the handler.
enum class RequestBody { Read, ReadNone };
[[noreturn]] void runCgiProgram(const char* program, RequestHandler handler, RequestBody body = RequestBody::Read);

// Ends a one-request process once its reply has been handed over: the standard streams are
// flushed and the process exits without running static destructors, which would only map code
// and data pages to free memory the process gives back whole anyway. Everything a request leaves
// behind is written and flushed before this point (session files, cache files).
[[noreturn]] void endRequestProcess(int code);

// A process that lives for one request frees nothing worth returning to the system: its heap
// grows in large steps and keeps what it has, instead of mapping and unmapping every large
// text (a session file, a question set) anew.
void tuneHeapForOneRequest();

}  // namespace webexec
