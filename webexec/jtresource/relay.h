// The media-relay request: session gate, cache, question-set check, fetch from the site exam
// server, reply, then the cache write.
#pragma once

#include "webexec/shared/cgi_request.h"

#include <cstdio>

namespace jtresource {

// Sends a reply of that status with an empty body.
void sendStatus(int status, std::FILE* out);

// Handles one request and writes the whole CGI reply to `out`. An error that escapes before
// anything was sent sends the empty reply first and is then rethrown.
void handleRequest(const webexec::CgiRequest& request, std::FILE* out);

}  // namespace jtresource
