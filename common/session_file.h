// What the CGI programs and the console agree on about a session file: the names of the members
// the console reads, the session states, the idle time, and the lock beside the file that
// serialises the requests of one session.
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

// Seconds without a change after which a session is idle: over for the CGI programs, handed on
// and removed by the console.
inline constexpr std::int64_t kLifeSeconds = 900;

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
