// The exam step handlers that the router dispatches to. Each works on the request's session
// `P80Cli` (changing it through change(), which marks it for the write-back) with the site
// configuration `identList`, and appends its lines to the page reply. A step that needs files
// below the web root (the practice file, kept results, set-aside sessions) takes the request's
// session store. Dialog forms and codes are those of reply.h.
#pragma once

#include "webexec/jtproc/reply.h"
#include "webexec/shared/cgi_request.h"
#include "webexec/shared/session.h"
#include "webexec/shared/session_store.h"
#include "webexec/shared/site_config.h"

#include <cstdint>

namespace jtproc {

using webexec::SiteConfig;
using webexec::TP80Cli;

// The save step (`form`: pload, postFlag). Outcomes by the session's state:
// - 130 (a finished exam whose result was not shown): the halt line and the result table; hasil
//   emptied, state 101;
// - 110 or 120, and now at or past tfin + 30 s: finish (ssdFinish) whatever the form holds, then
//   as for 130; the request's answers are not applied;
// - 110 or 120 without both pload and postFlag: no line, the session unchanged;
// - 110 or 120 with both: the answers of pload (a JSON object) are marked, hop + 1, waktu :=
//   the seconds left; then postFlag 1 finishes (as above), any other value gives the two count-down
//   lines (the page's end time lowered to the server's, jtwContinueUjian);
// - a finish whose exam result can be neither posted nor kept: the dialog form C 1001 and the
//   exam stays running with its answers;
// - 0 or 100: the dialog form C 2202; any other state (101 among them): form C 1002; both
//   leave the session unchanged.
// An error inside is logged ("jtProcSave Exception(step)") and ends the step; what it changed
// before stays.
void jtProcSave(TP80Cli& P80Cli, const SiteConfig& identList, webexec::SessionStore& store,
                const webexec::FieldList& form, PageLines& lines);

// The resume step: 120 sends the running exam's question set to the page again; 101 asks the
// site exam server for the proof of the auto-resume offer: "wait" offers again, a matching proof
// starts the auto-saved exam (state 120; never ending later than a marked end of its ticket,
// keepMarkedEnd), any other reply gives form C 1002 and drops the offer; other states give form
// C (2202 for 0 and 100, 3213 for 110, 1002 otherwise).
void jtProcResume(TP80Cli& P80Cli, const SiteConfig& identList, webexec::SessionStore& store, PageLines& lines);

// The practice step: in 101 the practice file below the web root starts a practice (state 110);
// a practice file that cannot be read gives form C 3002; other states give form C (2202, 3213,
// 3214 or 1002).
void jtProcPractice(TP80Cli& P80Cli, webexec::SessionStore& store, PageLines& lines);

// The login step: without a posted form, the login form (HTML lines). With one: empty fields give
// form A 2203 and the form; a failed or refused login form A 1001, 1002, 2004, 2901 or 2005 and
// the form; a reply that is no JSON, or lacks a member, no line; one that is not the
// participant's form B 1002 (nothing stored); a login stores the participant
// (state 101) and shows the subject list, the stored result or the auto-resume offer. Another
// participant on a session with a running exam first sets that exam aside as a session of its
// own (`store`); when that cannot be written, form A 3121 and the form, and nothing changes. The
// participant of a running exam logging in again keeps it running (state 120 stays).
void jtProcLogin(TP80Cli& P80Cli, const SiteConfig& identList, webexec::SessionStore& store,
                 const webexec::FieldList& form, PageLines& lines);

// The identity step: nothing without a site configuration; else the title, the page's state
// object and the platform's toolbar, then by state: 101 the participant and the subject list or
// the auto-resume offer; 110 or 120 the running question set again; 130 the result (hasil
// emptied, state 101); any other state the login panel (state 100).
void jtProcIdent(TP80Cli& P80Cli, const SiteConfig& identList, PageLines& lines);

// The exam step (`query`: mpel): 0 and 100 give form C 2202; 120 restarts the page; without a
// ticket it asks the site exam server for one (retry lines, or form C 1001); with one it asks for
// the question set: "wait" gives the retry lines, a refusal word form D with its code (and drops
// the ticket), a question set starts the exam (state 120; never ending later than a marked end of
// its ticket, keepMarkedEnd); no reply gives no line.
void jtProcExam(TP80Cli& P80Cli, const SiteConfig& identList, webexec::SessionStore& store,
                const webexec::FieldList& query, PageLines& lines);

// Ends the running exam or practice (states 110, 120; others are left alone and count as done):
// counts the answers, hands an exam's result on (posted, or kept below the web root for a later
// send; never posted twice) and writes the result record (state 130, no ticket, no question set).
// A question set that cannot be counted: an exam's is kept whole for the operator and every count
// is -1. False when an exam's result could be neither posted nor kept: it then stays running
// with its answers, its head values as they were.
bool ssdFinish(TP80Cli& P80Cli, const SiteConfig& identList, webexec::SessionStore& store, std::int32_t fin);

}  // namespace jtproc
