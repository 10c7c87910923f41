// The session step, write-back and set-aside over the session files of one web root.
#include "webexec/shared/session_store.h"

#include "common/envelope.h"
#include "common/file.h"
#include "common/http.h"
#include "common/encode.h"
#include "common/log.h"
#include "common/session_file.h"
#include "common/text.h"
#include "common/unsent_results.h"
#include "webexec/shared/heap_setup.h"
#include "webexec/shared/runtime.h"
#include "webexec/shared/session_codec.h"

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/value.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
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
  ::unlink(common::session::lockPathOf(path).c_str());
}

// An existing session file as a request finds it: its age and size, none when it is missing.
struct FoundFile {
  std::int64_t ageSeconds = 0;
  std::size_t size = 0;
};

std::optional<FoundFile> findSessionFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FoundFile{static_cast<std::int64_t>(std::time(nullptr)) - static_cast<std::int64_t>(info.st_mtim.tv_sec),
                   static_cast<std::size_t>(info.st_size)};
}

// The life of an idle session file: what it holds decides whether the console must hand its
// answers on first. A file that holds no readable session is over.
common::session::Life idleLifeOf(const std::string& path, std::int64_t ageSeconds, const std::string& webRoot,
                                 const std::string& sessionFileKey) {
  std::optional<std::int32_t> state;
  bool handedOn = false;
  std::string text = common::getFileContent(path);
  if (!text.empty() && common::getStrTranscode(text, sessionFileKey, false, text)) {
    const std::optional<boost::json::value> stored = common::getSafeJSON(text);
    const boost::json::object* session = stored ? stored->if_object() : nullptr;
    const boost::json::value* stt = session ? session->if_contains(common::session::kStt) : nullptr;
    if (stt && stt->is_int64()) state = static_cast<std::int32_t>(stt->as_int64());
    const boost::json::value* tiket = session ? session->if_contains(common::session::kTiket) : nullptr;
    if (tiket && tiket->is_string() && !tiket->as_string().empty()) {
      handedOn = common::resultFateOf(webRoot, std::string(tiket->as_string())) != common::ResultFate::None;
    }
  }
  return common::session::lifeOf(ageSeconds, state, handedOn);
}

}  // namespace

const common::EnvelopeKeys& SessionStore::keys() {
  if (!m_keys) m_keys = common::loadEnvelopeKeys(m_webRoot);
  return *m_keys;
}

const boost::json::storage_ptr& SessionStore::documentStorage() {
  if (!m_storageMade) {
    m_storage = boost::json::make_shared_resource<boost::json::monotonic_resource>();
    m_storageMade = true;
  }
  return m_storage;
}

std::string SessionStore::newSessionId() const {
  std::string id;
  do {
    id = getGUIDStr();
  } while (fs::exists(sessionFilePath(m_webRoot, id)));
  return id;
}

bool SessionStore::init(const FieldList& cookies, const std::string& clientAddress, std::string& sessionId,
                        TP80Cli& P80Cli, SiteConfig& identList, SessionUse use) {
  int step = 0;
  try {
    identList.lines.clear();
    m_storedId.clear();
    step = 10;
    std::optional<SiteConfig> site = loadSiteConfig(m_webRoot, keys().identCacheKey);
    if (!site) return false;
    identList = std::move(*site);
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
      const std::string path = sessionFilePath(m_webRoot, sessionId);
      // Only sessions that exist get a lock file: a made-up cookie leaves nothing behind. A
      // writer that cannot take the lock must not touch the session at all.
      if (use == SessionUse::WriteBack && fs::exists(path, error) && !m_lock.acquire(common::session::lockPathOf(path), lockWaitMs())) {
        common::doLog("doSessInit: session " + sessionId.substr(0, 8) + " stays busy");
        P80Cli.markBusy();
        return true;
      }
      const std::optional<FoundFile> file = findSessionFile(path);
      if (file && common::session::isIdleAge(file->ageSeconds)) {
        // Idle: this session is over for requests. A running exam whose answers have not left
        // stays for the console's tick, which hands them on; anything else goes.
        m_lock.release();
        if (idleLifeOf(path, file->ageSeconds, m_webRoot, keys().sessionFileKey) == common::session::Life::HandOn) {
          common::doLog("doSessInit: session " + sessionId.substr(0, 8) + " idle with a running exam, left for the console");
        } else {
          removeSessionFiles(path);
        }
      } else if (file && ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0) == 0) {
        prepareHeapFor(file->size);  // read, unsealed and perhaps sealed again: several copies of its size
        std::string text = common::getFileContent(path);
        bool loaded = false;
        if (!text.empty() && common::getStrTranscode(text, keys().sessionFileKey, false, text)) {
          step = 60;
          // The record is filled as it stands in the file: no change to write back, also when
          // a bad member ends the filling half-way.
          auto source = std::make_shared<const std::string>(std::move(text));
          SessionRecord& record = P80Cli.change();
          P80Cli.markStored();
          // A file as this program writes it is read member by member without a JSON parser,
          // its question set kept as it stands until a step uses it; any other text takes the
          // full parse, which refuses what it must.
          bool parsed = decodeSessionText(source, sessionId, record, documentStorage());
          if (!parsed) {
            std::optional<boost::json::value> stored = common::getSafeJSON(*source, documentStorage());
            step = 61;
            if (stored) {
              try {
                decodeSessionJson(*stored, sessionId, record, documentStorage());
              } catch (const SessionMemberError& error) {
                step = error.step();
                throw;
              }
              parsed = true;
            }
          }
          if (parsed) {
            if (P80Cli->ip_addr != clientAddress) P80Cli.change().ip_addr = clientAddress;
            step = 100;
            isNew = false;
            loaded = true;
            m_storedId = sessionId;
            m_storedText = std::move(source);
          }
        }
        step = 200;
        if (!loaded) {
          m_lock.release();
          removeSessionFiles(path);
        }
      }
    }
    if (!isNew) return true;
    // A new session never reuses the cookie's id, and its file exists from the first request on.
    // It needs no lock: nobody knows its id before the reply, and the reply leaves only after
    // the session is written. So a request without a cookie leaves this one file behind.
    m_lock.release();
    // Temporary files of writers that were killed are cleared here, once per new session,
    // rather than on every write of every session.
    common::removeStaleTemporaries(sessionFolder());
    step = 300;
    sessionId = newSessionId();
    step = 400;
    std::error_code ignored;  // a new session that cannot be stored is logged by commit and starts again next time
    commit(sessionId, P80Cli, ignored);
    return true;
  } catch (const std::exception& error) {
    common::doLog("doSessInit Exception(" + std::to_string(step) + "): " + error.what());
    return true;
  }
}

void SessionStore::commit(const std::string& sessionId, TP80Cli& P80Cli, std::error_code& error) {
  error.clear();
  int step = 10;
  try {
    std::string text = encodeSessionJson(P80Cli.record());
    step = 61;
    if (!sessionId.empty() && sessionId == m_storedId && m_storedText && text == *m_storedText) {
      P80Cli.markStored();
      return;
    }
    std::string envelope;
    if (!common::getStrTranscode(text, keys().sessionFileKey, true, envelope)) {
      throw std::runtime_error("envelope not made");
    }
    step = 70;
    if (sessionId.empty()) throw std::runtime_error("no session id to name the file");
    common::writeFileWhole(sessionFilePath(m_webRoot, sessionId), envelope, common::StaleTemporaries::Keep);
    step = 71;
    P80Cli.markStored();
    m_storedId = sessionId;
    m_storedText = std::make_shared<const std::string>(std::move(text));
  } catch (const std::exception& failure) {
    common::doLog("doSessCommit Exception(" + std::to_string(step) + "): " + failure.what());
    const auto* system = dynamic_cast<const std::system_error*>(&failure);
    error = system ? system->code() : std::make_error_code(std::errc::io_error);
  }
}

std::string SessionStore::setAside(const TP80Cli& P80Cli, std::error_code& error) {
  error.clear();
  // The end time is kept first: once the copy exists, no later start of its ticket here may end
  // later than this exam would have.
  if (!P80Cli->tiket.empty() && !common::storeExamEnd(m_webRoot, P80Cli->tiket, P80Cli->tfin)) {
    error = std::make_error_code(std::errc::io_error);
    return std::string();
  }
  TP80Cli copy;
  copy.change() = P80Cli.record();
  const std::string newId = newSessionId();
  copy.change().id_sess = newId;
  // Afterwards the stored text is the copy's: the request's own session is then always written.
  commit(newId, copy, error);
  if (error) return newId;
  // Idle from the start: the console's next tick hands it on, and its id reaches no browser.
  const std::string path = sessionFilePath(m_webRoot, newId);
  const timespec idleSince{static_cast<std::time_t>(std::time(nullptr) - common::session::kLifeSeconds), 0};
  const timespec times[2] = {idleSince, idleSince};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    common::doLog("setAside: session " + newId.substr(0, 8) + " not made idle; the console takes it after its life");
  }
  return newId;
}

void SessionStore::close(const std::string& sessionId, TP80Cli& P80Cli, std::error_code& error) {
  error.clear();
  // A busy session was never loaded, and the empty id of a site without configuration names no
  // file: neither has anything to write.
  if (P80Cli.changed() && !P80Cli.busy() && !sessionId.empty()) commit(sessionId, P80Cli, error);
  if (!error) P80Cli.markStored();
}

}  // namespace webexec
