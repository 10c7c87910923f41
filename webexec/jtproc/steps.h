// The exam step handlers that the router dispatches to. Each works on the request's session
// `P80Cli` (changing it through change(), which marks it for the write-back) with the site
// configuration `identList`, and appends its lines to the page reply.
#pragma once

#include "webexec/jtproc/reply.h"
#include "webexec/shared/cgi_request.h"
#include "webexec/shared/session.h"
#include "webexec/shared/site_config.h"

#include <cstdint>

namespace jtproc {

using webexec::SiteConfig;
using webexec::TP80Cli;

void jtProcSave(TP80Cli& P80Cli, const SiteConfig& identList, const webexec::FieldList& form, PageLines& lines);
void jtProcResume(TP80Cli& P80Cli, const SiteConfig& identList, PageLines& lines);
void jtProcPractice(TP80Cli& P80Cli, PageLines& lines);
void jtProcLogin(TP80Cli& P80Cli, const SiteConfig& identList, const webexec::FieldList& form, PageLines& lines);
void jtProcIdent(TP80Cli& P80Cli, const SiteConfig& identList, PageLines& lines);
void jtProcExam(TP80Cli& P80Cli, const SiteConfig& identList, const webexec::FieldList& query, PageLines& lines);

// Ends the running exam or practice: counts, posts an exam's result (or keeps it), writes the
// result record. False when an exam's result could be neither posted nor kept: it then stays
// running with its answers.
bool ssdFinish(TP80Cli& P80Cli, const SiteConfig& identList, std::int32_t fin);

}  // namespace jtproc
