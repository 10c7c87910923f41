// The body of a CGI program: one request per process, read from the CGI environment, handed to
// the program's handler with the request's session store, and the handler's reply sent once.
#pragma once

#include "webexec/shared/cgi_reply.h"
#include "webexec/shared/cgi_request.h"
#include "webexec/shared/session_store.h"

#include <exception>
#include <functional>

namespace webexec {

// What a handler decided for its request.
struct HandledRequest {
  // The reply; the default one is the frame's empty reply (status 200, no type, no body).
  CgiReply reply;
  // Work that follows the reply (a cache write, a log line), done once it has been handed over.
  std::function<void(const CgiReply& sent)> afterReply;
  // An error that ended the handling; `reply` is what still goes out. The frame logs it after
  // the reply.
  std::exception_ptr failure;
};

using RequestHandler = HandledRequest (*)(const CgiRequest& request, SessionStore& store);

// What a program reads of its request. A program that takes no form never reads its body
// (ReadNone). A request over a limit of the reader (fields, body size) gets the frame's empty
// reply and a log line, without the handler (Refuse), or is handled with the fields that were
// read (Handle).
enum class RequestBody { Read, ReadNone };
enum class OverLimit { Refuse, Handle };
struct RequestLimits {
  RequestBody body = RequestBody::Read;
  OverLimit overLimit = OverLimit::Refuse;
};

// Runs `handler` for the request of this process with a session store on the program's web root,
// then sends its reply, does its afterReply and releases the session's lock, all under a
// TerminationGuard. An error that escapes the handler gets the frame's empty reply. `program`
// names the program in the log line of a failure. Ends the process.
[[noreturn]] void runCgiProgram(const char* program, RequestHandler handler, RequestLimits limits = {});

// Sends a handler's reply to `out` and finishes the request as the frame does: afterReply, the
// lock's release, then the log line of a failure (named by `program`). Tests use it in-process.
void finishRequest(const char* program, HandledRequest& handled, SessionStore& store, std::FILE* out);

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
