// What the CGI programs and the console agree on about a session file: the names of the members
// the console reads, the session states, the rule of a session's life, and the lock beside the
// file that serialises the requests of one session.
#pragma once

#include "platform/unique_fd.h"

#include <cstdint>
#include <optional>
#include <string>

namespace common::session {

// Members of the stored session object read outside the CGI programs.
inline constexpr const char* kIdLogin = "id_login";
inline constexpr const char* kIdPusat = "id_pusat";
inline constexpr const char* kIdPeserta = "id_peserta";
inline constexpr const char* kIpAddr = "ip_addr";
inline constexpr const char* kNama = "nama";
inline constexpr const char* kSoal = "soal";
inline constexpr const char* kStt = "stt";
inline constexpr const char* kTiket = "tiket";

// Session states (member stt).
enum State : std::int32_t {
  kSttNew = 0,
  kSttLoginShown = 100,
  kSttLoggedIn = 101,
  kSttPractice = 110,
  kSttExam = 120,
  kSttFinished = 130,
};

// Seconds without a change after which a session is idle.
inline constexpr std::int64_t kLifeSeconds = 900;

// The life of a session file: the one rule by which the CGI programs and the console's tick
// judge it, so that what a request gives up is exactly what the tick takes on.
enum class Life {
  Live,    // written less than kLifeSeconds ago, or stamped in the future (a clock set back):
           // requests go on with it, the tick shows it
  HandOn,  // idle with a running exam whose answers have not been handed on: the tick uploads
           // them before it removes the file; a request leaves it and starts a new session
  Over,    // idle with nothing to hand on: whoever finds it removes it
};

// Whether a session file last written `ageSeconds` ago (now minus its last write, in whole
// seconds; negative when in the future) is idle: kLifeSeconds or more.
bool isIdleAge(std::int64_t ageSeconds);
// The life of a session file of that age holding a session in `state` (none: no session can be
// read from it). `answersHandedOn`: its running exam's answers have left already (its ticket's
// result was posted or kept, or the tick's upload of this very file was taken).
Life lifeOf(std::int64_t ageSeconds, std::optional<std::int32_t> state, bool answersHandedOn);

// The lock file of the session file at `sessionPath`.
std::string lockPathOf(const std::string& sessionPath);

// The lock file at `lockPath`, made when missing; invalid when it cannot be opened. flock needs
// read access only, so a lock file that another request made is usable as it is.
platform::UniqueFd openLockFile(const std::string& lockPath);
// One attempt at the exclusive lock on an open lock file, without waiting (EINTR retried).
bool takeLockNow(const platform::UniqueFd& lockFile);

// The session's lock, taken without waiting, as a request that writes the session takes it
// (flock on the lock file, which is made when missing). None when a request holds it, or the
// lock file cannot be opened. The lock is dropped with the returned handle.
std::optional<platform::UniqueFd> tryLock(const std::string& sessionPath);

}  // namespace common::session
