// The participant session of the current request (P80Cli) and its life between requests:
// doSessInit finds or makes it, doSessClose writes it back when it changed.
#pragma once

#include "webexec/shared/cgi_request.h"

#include <boost/json/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace webexec {

// Session states (stt).
enum SessionState : std::int32_t {
  kSttNew = 0,
  kSttLoginShown = 100,
  kSttLoggedIn = 101,
  kSttPractice = 110,
  kSttExam = 120,
  kSttFinished = 130,
};

struct TP80Cli {
  std::vector<std::string> hasil;  // name=value lines of the last result
  std::string id_sess;
  std::string id_login;
  std::int32_t id_pusat = 0;
  std::int32_t id_peserta = 0;
  std::string ip_addr;
  std::string kdata;
  std::optional<boost::json::value> mpel;
  std::string nama;
  std::string rsm_csum;
  std::string rsm_idx;
  std::string rsm_pair;
  std::string rsm_tiket;
  std::string rsm_soal;
  std::optional<boost::json::value> soal;
  std::int32_t stt = 0;
  std::int64_t tfin = 0;
  std::string tiket;
};

// The session of the current request and whether it changed since it was loaded or written.
extern TP80Cli P80Cli;
extern bool sessDirty;

// Seconds after which an untouched session is over.
inline constexpr std::int64_t kSessionLifeSeconds = 900;

// Path of a session file below a web root.
std::string sessionFilePath(const std::string& webRoot, const std::string& sessionId);

// How a request uses its session: a step that writes it back holds the session's lock from
// doSessInit to doSessClose, so the steps of one participant follow each other; a reader never
// waits for it (a session file is always whole).
enum class SessionUse { WriteBack, ReadOnly };

// The session step. False only when there is no site configuration file. On return `sessionId`
// names the session (a new one when the cookie named none that could be loaded).
bool doSessInit(const FieldList& cookies, const std::string& clientAddress, std::string& sessionId,
                SessionUse use = SessionUse::WriteBack);

// End of a request: writes the session when it changed, releases the lock and the configuration.
void doSessClose(const std::string& sessionId);

// Writes P80Cli as the session file of that id (whole or not at all) and clears sessDirty.
void doSessCommit(const std::string& sessionId);

// Resets P80Cli (kdata stays) and marks it changed.
void doSessClear();


// Back to the state of a fresh process (tests run many requests in one process).
void resetSessionForTesting();

}  // namespace webexec
