// The media-relay request: session gate, cache, question-set check, fetch from the site exam
// server, reply, then the cache write.
#pragma once

#include "webexec/shared/cgi_main.h"
#include "webexec/shared/cgi_request.h"
#include "webexec/shared/session_store.h"

namespace jtresource {

// One media request; the session is only read (never locked, never written back, except that a
// request without a usable cookie stores a new empty session). Outcomes:
// - no `fdx`, no site configuration, or a session that is not a running exam or practice (110,
//   120): the frame's empty reply (status 200, no type, no body), nothing fetched;
// - a name that is no file name ("", ".", ".."): 404;
// - a cache file of that name with at least one byte: 200 with its bytes, whatever the folders
//   before the name; afterwards the log line "<fdx> loaded from cache";
// - folders that name no question, option and content of the running question set exactly: 404;
// - a fetch from the site exam server that fails: 500;
// - a fetched file: 200 with its bytes; afterwards the log line "<fdx> downloaded" and the cache
//   file written (whole, or not at all when it cannot be, without a log line).
// 200 replies have the type "application/octet-stream" and their length. An error that escapes
// gets the frame's empty reply.
webexec::HandledRequest handleRequest(const webexec::CgiRequest& request, webexec::SessionStore& store);

}  // namespace jtresource
