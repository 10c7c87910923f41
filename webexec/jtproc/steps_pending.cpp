// Step handlers that are not built yet answer with no lines.
#include "webexec/jtproc/steps.h"

namespace jtproc {

void jtProcSave(const webexec::FieldList&, PageLines&) {}
void jtProcResume(PageLines&) {}
void jtProcPractice(PageLines&) {}
void jtProcLogin(const webexec::FieldList&, PageLines&) {}
void jtProcIdent(PageLines&) {}
void jtProcExam(const webexec::FieldList&, PageLines&) {}

}  // namespace jtproc
