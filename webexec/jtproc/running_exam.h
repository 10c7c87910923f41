// A running exam that leaves its session (a logout, another participant's login) or starts again
// at this site: set aside with its answers for the console, and never ending later than it would
// have.
#pragma once

#include "webexec/shared/session.h"
#include "webexec/shared/session_store.h"

#include <string>
#include <string_view>

namespace jtproc {

// Takes the running exam or practice out of the session. An exam's answers go to a session file
// of their own, idle at once, which the console's next tick uploads like any idle exam, and its
// ticket's end time is marked; a practice has nothing to hand on and is only dropped. The session
// then keeps no ticket, question set or end time. False, with the session unchanged, when the
// exam could not be set aside. `step` names the step in the log line.
bool setAsideRunningExam(webexec::TP80Cli& P80Cli, webexec::SessionStore& store, std::string_view step);

// For an exam that has just started (its ticket, question set and end time set): when a logout
// or login set this ticket's exam aside at this site before, the end time stays at the marked one
// if that is earlier, and the question set's seconds left (head value waktu) follow it. True when
// the end time was moved.
bool keepMarkedEnd(webexec::SessionRecord& session, const std::string& webRoot);

}  // namespace jtproc
