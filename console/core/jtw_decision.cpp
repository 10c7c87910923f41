// The session tick's decision per session file.
#include "console/core/jtw_decision.h"

#include "common/session_file.h"

namespace console {

qint64 secondsOf(qint64 ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

qint64 sessionAge(qint64 nowSeconds, qint64 writtenMs) { return nowSeconds - secondsOf(writtenMs); }

bool needsReading(bool idle, bool unchangedSinceEntry) { return idle || !unchangedSinceEntry; }

SessionFileAction decideSessionFile(const SessionFileFacts& facts) {
  using common::session::Life;
  const Life life = common::session::lifeOf(facts.ageSeconds, facts.state, facts.handedOn || facts.resultLeft);
  if (life == Life::Live) {
    if (facts.unchangedSinceEntry || !facts.state) return SessionFileAction::LeaveAlone;
    return SessionFileAction::FillEntry;
  }
  // Once an upload of this tick has not reached the server, no idle file is removed in this tick:
  // the server may be back on the next one.
  if (!facts.serverReachable) return SessionFileAction::Wait;
  if (life == Life::HandOn) return SessionFileAction::AutoSave;
  if (facts.state == common::session::kSttExam && facts.resultLeft && !facts.handedOn) {
    return SessionFileAction::RemoveStale;
  }
  return SessionFileAction::Remove;
}

}  // namespace console
