// Setting a running exam aside, and the end time that a set-aside exam keeps.
#include "webexec/jtproc/running_exam.h"

#include "common/log.h"
#include "common/questionset.h"
#include "common/saturating.h"
#include "common/unsent_results.h"
#include "webexec/shared/runtime.h"

#include <optional>
#include <system_error>

namespace jtproc {

// Only an exam is stored apart; a practice skips the store and is just cleared below. A failed
// store returns before change(), so the session stays exactly as it was.
bool setAsideRunningExam(webexec::TP80Cli& P80Cli, webexec::SessionStore& store, std::string_view step) {
  if (P80Cli->stt == webexec::kSttExam) {
    std::error_code notStored;
    const std::string asideId = store.setAside(P80Cli, notStored);
    if (notStored) return false;
    common::doLog(std::string(step) + " set the exam of " + P80Cli->id_login + " aside as session " + asideId.substr(0, 8));
  }
  webexec::SessionRecord& session = P80Cli.change();
  session.tiket.clear();
  session.soal.reset();
  session.tfin = 0;
  return true;
}

// The end time only ever moves earlier: with tfin 1000 and a marked end of 900, tfin becomes 900
// and waktu becomes 900 minus now; a marked end of 1100, or none, leaves both untouched.
bool keepMarkedEnd(webexec::SessionRecord& session, const std::string& webRoot) {
  if (session.tiket.empty()) return false;
  const std::optional<std::int64_t> end = common::examEndOf(webRoot, session.tiket);
  if (!end || *end >= session.tfin) return false;
  session.tfin = *end;
  common::ssdSetHead64(session.soal.edit(), "waktu", common::saturatingSub(session.tfin, webexec::getTickSec()));
  return true;
}

}  // namespace jtproc
