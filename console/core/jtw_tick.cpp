// One tick of the session timer: media cache expiry, the session scan with the auto-save of idle
// running exams, the resend of one kept result, and the slot sweep; run on a thread of its own.
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QMetaObject>
#include <QThread>

#include <boost/json.hpp>

#include <sys/stat.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>

#include "common/encode.h"
#include "common/envelope.h"
#include "common/file.h"
#include "common/questionset_read.h"
#include "common/site_server.h"
#include "common/text.h"
#include "console/core/jtw_mod.h"
#include "console/core/kmod.h"
#include "console/core/web_executor_box.h"

namespace console {

namespace {

constexpr qint64 kIdleSeconds = 900;
constexpr qint64 kCacheSeconds = 7200;
constexpr int kSaveTries = 3;
constexpr int kSavePauseMs = 100;
constexpr qint32 kExamRunning = 120;

bool isSessionName(const QString& name) { return common::isGuidText(name.toStdString()); }

std::string textOf(const boost::json::object& session, const char* name) {
  const boost::json::value& value = common::questionset::member(session, name);
  if (!value.is_string()) throw std::runtime_error(std::string("session member ") + name + " is not a text");
  return std::string(value.as_string());
}

qint32 numberOf(const boost::json::object& session, const char* name) {
  return common::questionset::readInt32(common::questionset::member(session, name), name);
}

// A directory entry's kind, last-write time and size, read from the file system without the
// local-time conversions that QFileInfo's times make (they dominated a tick of unchanged files).
struct FileStamp {
  bool regularFile = false;
  qint64 writtenMs = 0;
  qint64 size = 0;
};

FileStamp stampOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return {true, static_cast<qint64>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000,
          static_cast<qint64>(info.st_size)};
}

// Whole seconds of a millisecond time, rounded down also before 1970.
qint64 secondsOf(qint64 ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

// Names of the files in a folder, sorted; none when the folder is missing. The kind comes from
// the directory listing itself, so listing costs no look-up per file.
QStringList entryNames(const QString& folder) {
  QStringList names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(QFile::encodeName(folder).constData(), error), end; !error && it != end;
       it.increment(error)) {
    std::error_code kindError;
    if (it->is_regular_file(kindError)) names << QFile::decodeName(it->path().filename().c_str());
  }
  names.sort();
  return names;
}

// Deletes an idle session file and the lock file the CGI programs keep beside it; a failure is not
// reported (another process may have removed or be holding it). True when the file is gone.
bool deleteSessionFile(const QString& path) {
  const bool gone = QFile::remove(path) || !QFileInfo::exists(path);
  QFile::remove(path + ".lock");
  return gone;
}

}  // namespace

void TjtwMod::tmrJTWTimer() {
  bool& running = m_kmod.state().jtwTickRunning;  // tmrJTW's Tag
  if (running) return;
  running = true;
  m_tickInput = {now(), m_box && m_box->isEnabled() && m_box->isChecked(), serverHostPort()};
  m_tickBusy = true;
  m_tickDone = false;
  try {
    m_tickThread = std::thread([this] {
      runTick();
      {
        const std::lock_guard<std::mutex> hold(m_tickLock);
        m_tickDone = true;
      }
      m_tickDoneWake.notify_all();
      QMetaObject::invokeMethod(this, &TjtwMod::endTick, Qt::QueuedConnection);
    });
  } catch (const std::system_error&) {
    // No thread to be had: this tick runs here rather than being lost.
    doLog("Quill tmrJTWTimer: no thread for the tick, run on the window's thread");
    runTick();
    endTick();
  }
}

void TjtwMod::runTick() {
  const common::HttpAbort::Binding abortable(m_httpAbort);
  const qint64 tickNow = m_tickInput.now;
  try {
    const common::EnvelopeKeys keys = common::loadEnvelopeKeys(webRoot().toStdString());
    expireMediaCache(tickNow);
    if (m_tickInput.scanSessions) scanSessions(tickNow, keys);
    resendKeptResult(tickNow, keys);
    sweepSlots();
  } catch (const std::exception& error) {
    // The rest of this tick is skipped; the next tick starts afresh.
    doLog(QString("Quill tmrJTWTimer Exception: ") + error.what());
  } catch (...) {
    doLog("Quill tmrJTWTimer Exception: unknown error");
  }
}

void TjtwMod::endTick() {
  if (!m_tickBusy) return;
  if (m_tickThread.joinable()) m_tickThread.join();
  m_tickBusy = false;
  m_shown.table = m_slots;
  m_shown.shownCacheCount = m_cacheCount;
  m_shown.shownCacheBytes = m_cacheBytes;
  m_kmod.state().jtwTickRunning = false;
  emit tickEnded();
}

void TjtwMod::stopForClose(int waitMs) {
  tmrJTW.stop();
  if (!m_tickBusy) return;
  m_httpAbort.abort();
  std::unique_lock<std::mutex> lock(m_tickLock);
  const bool done = m_tickDoneWake.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_tickDone; });
  lock.unlock();
  if (done) {
    endTick();
    return;
  }
  // What is left of a tick after the abort is local file work; should that hang, the thread is
  // left to the end of the program rather than waited for.
  doLog("Quill tmrJTWTimer: the tick still runs at close");
  m_tickThread.detach();
  m_tickBusy = false;
}

void TjtwMod::expireMediaCache(qint64 tickNow) {
  m_cacheCount = 0;
  m_cacheBytes = 0;
  const QString folder = m_kmod.consoleFolder() + "jtweb/tmp/jtcache/";
  for (const QString& name : entryNames(folder)) {
    const FileStamp file = stampOf(folder + name);
    if (!file.regularFile) continue;
    if (tickNow - secondsOf(file.writtenMs) >= kCacheSeconds) {
      QFile::remove(folder + name);  // a failed deletion is not reported
      continue;
    }
    ++m_cacheCount;
    m_cacheBytes += file.size;
  }
}

void TjtwMod::scanSessions(qint64 tickNow, const common::EnvelopeKeys& keys) {
  const QString folder = m_kmod.consoleFolder() + "jtweb/tmp/jtsess/";
  // The table's keys for this tick's look-ups; a linear search per file cost more than the rest
  // of a tick over unchanged files.
  QHash<QString, int> positions;
  for (int index = static_cast<int>(m_slots.size()) - 1; index >= 0; --index)
    if (!m_slots[index].key.isEmpty()) positions.insert(m_slots[index].key, index);
  bool success = true;
  const QStringList names = entryNames(folder);
  // Accepted uploads whose files are gone need no remembering any more.
  m_handedOn.removeIf([&names](const QHash<QString, qint64>::iterator it) { return !names.contains(it.key()); });
  for (const QString& name : names) {
    if (!isSessionName(name)) continue;
    const QString path = folder + name;
    // The age is taken now, not at the listing: an upload before this file may have taken long.
    const FileStamp stamp = stampOf(path);
    if (!stamp.regularFile) continue;
    const bool idle = tickNow - secondsOf(stamp.writtenMs) >= kIdleSeconds;
    int pos = positions.value(name, -1);
    // An active file unchanged since its entry was filled is not read again.
    if (pos != -1 && !idle && stamp.writtenMs == m_slots[pos].fileTime.toMSecsSinceEpoch()) continue;

    bool deletable = true;  // false only for answers that could be neither uploaded nor kept

    try {
      const std::string text = common::getFileContent(path.toStdString());
      std::string plain;
      std::optional<boost::json::value> parsed;
      if (!text.empty()) {
        if (common::getStrTranscode(text, keys.sessionFileKey, false, plain))
          parsed = common::getSafeJSON(plain);
        else
          doLog("Quill jtwTimer error processing " + name);
      }
      const boost::json::object* session = parsed ? parsed->if_object() : nullptr;
      if (parsed && !session) throw std::runtime_error("session file " + name.toStdString() + " is not an object");
      if (session && !idle) {
        m_refusedNotKept.remove(name);  // the participant is back: a later upload is a new one
        if (pos == -1) {
          pos = appendJTW(name);
          // The entry taken may have held an older key.
          positions.removeIf([pos](const QHash<QString, int>::iterator it) { return it.value() == pos; });
          if (pos != -1) positions.insert(name, pos);
        }
        if (pos != -1) {  // the table could not grow: the session goes without an entry this tick
          TJTWSlot filled;
          filled.key = name;
          filled.id_login = QString::fromStdString(textOf(*session, "id_login"));
          filled.id_peserta = numberOf(*session, "id_peserta");
          filled.id_pusat = numberOf(*session, "id_pusat");
          filled.ip_addr = QString::fromStdString(textOf(*session, "ip_addr"));
          filled.nama = QString::fromStdString(textOf(*session, "nama"));
          filled.stt = numberOf(*session, "stt");
          filled.fileTime = QDateTime::fromMSecsSinceEpoch(stamp.writtenMs);
          m_slots[pos] = filled;
        }
      } else if (session && idle) {
        if (pos != -1) clearJTW(pos);
        if (success && numberOf(*session, "stt") == kExamRunning)
          autoSave(name, stamp.writtenMs, *session, keys, tickNow, success, deletable);
      }
    } catch (...) {
      // The file at hand is still settled before the error ends the tick.
      if (success && idle && deletable) deleteSessionFile(path);
      throw;
    }
    if (success && idle && deletable && deleteSessionFile(path)) m_handedOn.remove(name);
  }
}

void TjtwMod::autoSave(const QString& fileName, qint64 writtenMs, const boost::json::object& session,
                       const common::EnvelopeKeys& keys, qint64 tickNow, bool& success, bool& deletable) {
  if (auto saved = m_handedOn.constFind(fileName); saved != m_handedOn.constEnd() && *saved == writtenMs) {
    // Handed on already; only the deletion is tried again.
    success = true;
    return;
  }
  doLog("Quill AutoSaving " + fileName);
  const std::string soal = textOf(session, "soal");
  std::string payload;
  try {
    payload = getJTWLoad(soal, false);
  } catch (const std::exception& error) {
    // The file would go with its answers: they are kept for the operator first, or the file stays.
    deletable = keepUncountedAutoSave(session, error.what(), keys, tickNow);
    if (deletable) m_handedOn.insert(fileName, writtenMs);
    throw;
  }
  if (auto refused = m_refusedNotKept.find(fileName); refused != m_refusedNotKept.end()) {
    // Refused before: sending the same upload again would only cost three posts a tick.
    success = true;
    deletable = keepRefusedAutoSave(session, payload, *refused, keys, tickNow);
    if (!deletable) return;
    m_refusedNotKept.erase(refused);
    m_handedOn.insert(fileName, writtenMs);
    return;
  }
  const std::string tiket = textOf(session, "tiket");
  std::string reply;
  for (int attempt = 0; attempt < kSaveTries; ++attempt) {
    reply.clear();
    success = common::postAutosaveTry(m_tickInput.server, tiket, payload, reply);
    if (success && reply == "ok") {
      m_handedOn.insert(fileName, writtenMs);  // until its file is gone
      return;
    }
    QThread::msleep(kSavePauseMs);
  }
  if (!success) return;  // not reached: the file waits for a later tick
  // Status 200 without "ok": the file goes, so its answers are kept for the operator first.
  if (keepRefusedAutoSave(session, payload, reply, keys, tickNow)) {
    m_handedOn.insert(fileName, writtenMs);
    return;
  }
  m_refusedNotKept.insert(fileName, reply);
  deletable = false;
}

void TjtwMod::sweepSlots() {
  const QStringList listed = entryNames(m_kmod.consoleFolder() + "jtweb/tmp/jtsess");
  const QSet<QString> present(listed.begin(), listed.end());
  for (int index = 0; index < m_slots.size(); ++index) {
    if (!present.contains(m_slots[index].key)) clearJTW(index);
  }
}

}  // namespace console
