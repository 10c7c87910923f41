// The session step, write-back and reset of the CGI unit.
#include "webexec/shared/session.h"

#include "common/envelope.h"
#include "common/file.h"
#include "common/http.h"
#include "common/encode.h"
#include "common/keys.h"
#include "common/log.h"
#include "common/text.h"
#include "webexec/shared/heap_setup.h"
#include "webexec/shared/runtime.h"
#include "webexec/shared/session_codec.h"
#include "webexec/shared/session_lock.h"
#include "webexec/shared/site_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace webexec {

namespace {

namespace fs = std::filesystem;

// A request waits for another request of the same session as long as that one may take: a
// finish with its three result posts, each up to the HTTP timeout with its pause, and a margin.
int lockWaitMs() {
  const auto wait = 3 * (common::httpTimeout() + std::chrono::milliseconds(300)) + std::chrono::seconds(10);
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count());
}

// Removes a session file and its lock file (an expired or unreadable session).
void removeSessionFiles(const std::string& path) {
  ::unlink(path.c_str());
  ::unlink((path + ".lock").c_str());
}

SessionLock sessionLock;
std::optional<common::EnvelopeKeys> keysCache;
// The JSON text of the session file as loaded or last written, and its id: a record that encodes
// to the same text needs no new file (its mtime was set when it was loaded), which spares a
// step that changed nothing the envelope, the write and the flush to disk.
std::string storedId;
std::string storedText;

const common::EnvelopeKeys& keys() {
  if (!keysCache) keysCache = common::loadEnvelopeKeys(getBasePath());
  return *keysCache;
}

std::string sessionFolder() { return getBasePath() + "/tmp/jtsess"; }

// Age check and touch of an existing session file. Returns the outcome for doSessInit.
enum class FileState { Missing, Expired, Touched };

FileState touchSessionFile(const std::string& path, std::size_t& size) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return FileState::Missing;
  size = static_cast<std::size_t>(info.st_size);
  std::time_t now = std::time(nullptr);
  long long apart = static_cast<long long>(now) - static_cast<long long>(info.st_mtim.tv_sec);
  if (apart > kSessionLifeSeconds || apart < -kSessionLifeSeconds) return FileState::Expired;
  if (::utimensat(AT_FDCWD, path.c_str(), nullptr, 0) != 0) return FileState::Missing;
  return FileState::Touched;
}

}  // namespace

std::string sessionFilePath(const std::string& webRoot, const std::string& sessionId) {
  return webRoot + "/tmp/jtsess/" + sessionId;
}

void doSessClear(TP80Cli& P80Cli) {
  SessionRecord& record = P80Cli.change();
  std::string kdata = std::move(record.kdata);
  record = SessionRecord{};
  record.kdata = std::move(kdata);
  record.id_pusat = -1;
  record.id_peserta = -1;
}

bool doSessInit(const FieldList& cookies, const std::string& clientAddress, std::string& sessionId, TP80Cli& P80Cli,
                SiteConfig& identList, SessionUse use) {
  int step = 0;
  try {
    identList.lines.clear();
    storedId.clear();
    step = 10;
    if (!loadSiteConfig(getBasePath(), keys().identCacheKey, identList)) return false;
    step = 20;
    doSessClear(P80Cli);
    step = 30;
    P80Cli.change().ip_addr = clientAddress;
    P80Cli.markStored();
    step = 40;
    bool isNew = true;
    sessionId.clear();
    const std::string* cookie = cookies.find("jtws");
    if (cookie && common::isGuidText(*cookie)) {
      step = 50;
      sessionId = *cookie;
      for (char& c : sessionId) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::error_code error;
      fs::create_directories(sessionFolder(), error);
      const std::string path = sessionFilePath(getBasePath(), sessionId);
      // Only sessions that exist get a lock file: a made-up cookie leaves nothing behind. A
      // writer that cannot take the lock must not touch the session at all.
      if (use == SessionUse::WriteBack && fs::exists(path, error) && !sessionLock.acquire(path + ".lock", lockWaitMs())) {
        common::doLog("doSessInit: session " + sessionId.substr(0, 8) + " stays busy");
        P80Cli.markBusy();
        return true;
      }
      std::size_t fileSize = 0;
      FileState state = touchSessionFile(path, fileSize);
      if (state == FileState::Expired) {
        sessionLock.release();
        removeSessionFiles(path);
      } else if (state == FileState::Touched) {
        prepareHeapFor(fileSize);  // the session is decoded, parsed and encoded again: several copies
        std::string text = common::getFileContent(path);
        bool loaded = false;
        if (!text.empty() && common::getStrTranscode(text, keys().sessionFileKey, false, text)) {
          step = 60;
          std::optional<boost::json::value> stored = common::getSafeJSON(text, sessionStorage());
          step = 61;
          if (stored) {
            // The record is filled as it stands in the file: no change to write back, also when
            // a bad member ends the filling half-way.
            SessionRecord& record = P80Cli.change();
            P80Cli.markStored();
            decodeSessionJson(*stored, sessionId, record, step, use != SessionUse::ReadState);
            if (P80Cli->ip_addr != clientAddress) P80Cli.change().ip_addr = clientAddress;
            step = 100;
            isNew = false;
            loaded = true;
            storedId = sessionId;
            storedText = std::move(text);
          }
        }
        step = 200;
        if (!loaded) {
          sessionLock.release();
          removeSessionFiles(path);
        }
      }
    }
    if (!isNew) return true;
    // A new session never reuses the cookie's id, and its file exists from the first request on.
    // It needs no lock: nobody knows its id before the reply, and the reply leaves only after
    // the session is written. So a request without a cookie leaves this one file behind.
    sessionLock.release();
    // Temporary files of writers that were killed are cleared here, once per new session,
    // rather than on every write of every session.
    common::removeStaleTemporaries(sessionFolder());
    step = 300;
    do {
      sessionId = getGUIDStr();
    } while (fs::exists(sessionFilePath(getBasePath(), sessionId)));
    step = 400;
    doSessCommit(sessionId, P80Cli);
    return true;
  } catch (const std::exception& error) {
    common::doLog("doSessInit Exception(" + std::to_string(step) + "): " + error.what());
    return true;
  }
}

bool doSessCommit(const std::string& sessionId, TP80Cli& P80Cli) {
  int step = 10;
  try {
    std::string text = encodeSessionJson(P80Cli.record(), step);
    step = 61;
    if (!sessionId.empty() && sessionId == storedId && text == storedText) {
      P80Cli.markStored();
      return true;
    }
    std::string envelope;
    if (!common::getStrTranscode(text, keys().sessionFileKey, true, envelope)) {
      throw std::runtime_error("envelope not made");
    }
    step = 70;
    if (sessionId.empty()) throw std::runtime_error("no session id to name the file");
    common::writeFileWhole(sessionFilePath(getBasePath(), sessionId), envelope, common::StaleTemporaries::Keep);
    step = 71;
    P80Cli.markStored();
    storedId = sessionId;
    storedText = std::move(text);
    return true;
  } catch (const std::exception& error) {
    common::doLog("doSessCommit Exception(" + std::to_string(step) + "): " + error.what());
    return false;
  }
}

bool doSessSetAside(const TP80Cli& P80Cli, std::string& newId) {
  TP80Cli copy;
  copy.change() = P80Cli.record();
  do {
    newId = getGUIDStr();
  } while (fs::exists(sessionFilePath(getBasePath(), newId)));
  copy.change().id_sess = newId;
  return doSessCommit(newId, copy);
}

bool doSessClose(const std::string& sessionId, TP80Cli& P80Cli) {
  bool stored = true;
  // A busy session was never loaded, and the empty id of a site without configuration names no
  // file: neither has anything to write.
  if (P80Cli.changed() && !P80Cli.busy() && !sessionId.empty()) stored = doSessCommit(sessionId, P80Cli);
  if (stored) P80Cli.markStored();
  return stored;
}

void doSessRelease() { sessionLock.release(); }

void resetSessionForTesting() {
  sessionLock.release();
  keysCache.reset();
  resetSessionStorage();
  storedId.clear();
  storedText.clear();
}

}  // namespace webexec
