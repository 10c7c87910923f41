// The exam step handlers that the router dispatches to. Each works on the session P80Cli, sets
// sessDirty when it changes it, and appends its lines to the page reply.
#pragma once

#include "webexec/jtproc/reply.h"
#include "webexec/shared/cgi_request.h"

#include <cstdint>

namespace jtproc {

void jtProcSave(const webexec::FieldList& form, PageLines& lines);
void jtProcResume(PageLines& lines);
void jtProcPractice(PageLines& lines);
void jtProcLogin(const webexec::FieldList& form, PageLines& lines);
void jtProcIdent(PageLines& lines);
void jtProcExam(const webexec::FieldList& query, PageLines& lines);

// Ends the running exam or practice: counts, posts an exam's result, writes the result record.
void ssdFinish(std::int32_t fin);

}  // namespace jtproc
