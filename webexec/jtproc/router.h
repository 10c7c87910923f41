// The exam-delivery request: session step, dispatch on `mod`, page reply, cookie, write-back.
#pragma once

#include "webexec/shared/cgi_request.h"

#include <cstdio>

namespace jtproc {

// Handles one request and writes the whole CGI reply to `out`. A handler's error is rethrown
// after the reply has been sent and the session closed.
void handleRequest(const webexec::CgiRequest& request, std::FILE* out);

}  // namespace jtproc
