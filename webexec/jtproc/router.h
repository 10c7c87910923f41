// The exam-delivery request: session step, dispatch on `mod`, page reply, cookie, write-back.
#pragma once

#include "webexec/jtproc/reply.h"
#include "webexec/shared/cgi_main.h"
#include "webexec/shared/cgi_request.h"
#include "webexec/shared/session.h"
#include "webexec/shared/session_store.h"
#include "webexec/shared/site_config.h"

#include <string_view>

namespace jtproc {

// The step that `mod` names, run on the loaded session: its page lines. `mod` is compared
// exactly: "save", "resume", "practice", "logout" (clears the session, six logout lines; a running
// exam is set aside first, and when it cannot be, the restart dialog (form C, 3121) and nothing
// changes), "login", "ident", "exam"; any other value, the empty one included, gives the one
// dialog line of form D with code 4203. A step's errors pass on to the caller.
PageLines routeStep(std::string_view mod, const webexec::CgiRequest& request, webexec::TP80Cli& P80Cli,
                    const webexec::SiteConfig& identList, webexec::SessionStore& store);

using StepRunner = PageLines (*)(std::string_view mod, const webexec::CgiRequest& request, webexec::TP80Cli& P80Cli,
                                 const webexec::SiteConfig& identList, webexec::SessionStore& store);

// One request, around `runStep` (routeStep in the program). Outcomes:
// - no `mod` field: the frame's empty reply (no session step, no cookie, no body);
// - without a site configuration file: the step runs on the empty session, and the cookie goes
//   out with an empty value; nothing is written;
// - the session is busy (another request of it holds its lock for longer than the wait): the
//   step does not run, the body is the restart dialog (form C, 3121) and nothing is written;
// - otherwise the step runs; its changes are written (whole and flushed) before the reply;
// - a write that fails: the body is the restart dialog (form C, 3121) in place of the step's lines;
// - a step that fails with an error: the changes it made before the error are written, as they
//   stand, as for a step that ended; the reply has no body at all (no count), and the error is
//   handed to the frame in `failure` (a failed write replaces it by the restart dialog);
// - in every case with `mod`: content type "application/octet-stream" and the cookie `jtws` with
//   the session id, expiring in 5 hours. The frame releases the session's lock after the reply.
webexec::HandledRequest handleRequest(const webexec::CgiRequest& request, webexec::SessionStore& store,
                                      StepRunner runStep);
// The program's handler: handleRequest with routeStep.
webexec::HandledRequest handleRequest(const webexec::CgiRequest& request, webexec::SessionStore& store);

}  // namespace jtproc
