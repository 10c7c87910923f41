// What the session tick does with one session file, decided from what it knows of the file: its
// age, its table entry, the stored state, and how the tick's uploads have gone so far. Pure, so
// that every case is tested in a table; jtw_tick.cpp reads the facts and carries the action out.
// A file's life follows the rule that the CGI programs use too (common::session::lifeOf).
#pragma once

#include <QtGlobal>

#include <optional>

namespace console {

// Whole seconds of a millisecond time, rounded down also before 1970.
qint64 secondsOf(qint64 ms);
// Age in whole seconds of a file last written at `writtenMs`; negative when in the future. The
// file is idle from the session's life (900 s) on (common::session::isIdleAge).
qint64 sessionAge(qint64 nowSeconds, qint64 writtenMs);

struct SessionFileFacts {
  qint64 ageSeconds = 0;  // sessionAge of the file
  // Its table entry was filled from this very write of the file.
  bool unchangedSinceEntry = false;
  // stt of the stored session; none when the file holds no session (empty, unreadable, sealed
  // with another key, not JSON, or without a state).
  std::optional<qint32> state;
  // No upload of this tick has failed to reach the site exam server.
  bool serverReachable = true;
  // The answers of this very write were handed on already (the server said "ok", or they were
  // kept), and only its removal is left.
  bool handedOn = false;
  // The result of its ticket has left already (posted, or kept for a resend): the answers of a
  // running exam in it are stale.
  bool resultLeft = false;
};

enum class SessionFileAction {
  LeaveAlone,   // active, and unchanged since its entry was filled or holding no session
  FillEntry,    // active: its entry shows the stored session
  Wait,         // idle, but the server was not reached this tick: entry cleared, file kept for later
  Remove,       // idle with nothing (more) to hand on: entry cleared, the file and its lock removed
  RemoveStale,  // idle running exam whose ticket's result has left: removed as above, not uploaded
  AutoSave,     // idle running exam: entry cleared, answers uploaded, then the file removed
};

// Whether the file must be read before deciding: an active file unchanged since its entry was
// filled is not read again.
bool needsReading(bool idle, bool unchangedSinceEntry);

SessionFileAction decideSessionFile(const SessionFileFacts& facts);

}  // namespace console
