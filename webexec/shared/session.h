// The participant session of one request (TP80Cli): the record and its change mark. Its life
// between requests (loading, writing back) is the session store's.
#pragma once

#include "common/session_file.h"
#include "webexec/shared/session_document.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace webexec {

// Session states (stt), shared with the console, which reads the session files too.
using SessionState = common::session::State;
using common::session::kSttExam;
using common::session::kSttFinished;
using common::session::kSttLoggedIn;
using common::session::kSttLoginShown;
using common::session::kSttNew;
using common::session::kSttPractice;

// The session record.
struct SessionRecord {
  std::vector<std::string> hasil;  // name=value lines of the last result
  std::string id_sess;
  std::string id_login;
  std::int32_t id_pusat = 0;
  std::int32_t id_peserta = 0;
  std::string ip_addr;
  std::string kdata;
  SessionDocument mpel;
  std::string nama;
  std::string rsm_csum;
  std::string rsm_idx;
  std::string rsm_pair;
  std::string rsm_tiket;
  std::string rsm_soal;
  SessionDocument soal;  // the running question set with the answers given so far
  std::int32_t stt = 0;
  std::int64_t tfin = 0;
  std::string tiket;
};

// The session of a request: the record, read through ->, and the change mark, which the session
// sets itself whenever the record is handed out for changing, so that nothing changed is lost
// at the write-back.
class TP80Cli {
 public:
  const SessionRecord* operator->() const { return &record_; }
  const SessionRecord& record() const { return record_; }
  // The record to change; the session counts as changed from here on.
  SessionRecord& change() {
    changed_ = true;
    return record_;
  }
  bool changed() const { return changed_; }
  // The record as stored (just loaded or just written).
  void markStored() { changed_ = false; }
  // Another request held the session's lock for longer than the wait: this request neither read
  // nor may write the session.
  void markBusy() { busy_ = true; }
  bool busy() const { return busy_; }

 private:
  SessionRecord record_;
  bool changed_ = false;
  bool busy_ = false;
};

// Path of a session file below a web root.
std::string sessionFilePath(const std::string& webRoot, const std::string& sessionId);

// How a request uses its session: a step that writes it back holds the session's lock from
// doSessInit to doSessRelease, so the steps of one participant follow each other; a reader never
// waits for it (a session file is always whole).
enum class SessionUse { WriteBack, ReadOnly };

// Resets the session (kdata stays) and marks it changed.
void doSessClear(TP80Cli& P80Cli);

}  // namespace webexec
