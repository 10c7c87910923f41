// One tick of the session timer: media cache expiry, the session scan with the auto-save of idle
// running exams, the resend of one kept result, and the slot sweep; run on a thread of its own,
// which the console's close stops between two files and waits for.
#include <QFile>
#include <QHash>
#include <QSet>

#include <boost/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <system_error>

#include "common/file.h"
#include "common/session_file.h"
#include "common/site_server.h"
#include "common/text.h"
#include "common/unsent_results.h"
#include "console/core/jtw_decision.h"
#include "console/core/jtw_mod.h"
#include "console/core/jtw_session.h"
#include "console/core/kmod.h"

namespace console {

namespace {

constexpr qint64 kCacheSeconds = 7200;

bool isSessionName(const QString& name) { return common::isGuidText(name.toStdString()); }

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

// Removes an idle session file and the lock file beside it, holding the session's lock as a
// request that writes the session holds it. A request that holds it, or a write since `writtenMs`
// (a request came and went), keeps the file for a later tick. A failed removal is not reported:
// another process may have removed the file. True when the file is gone.
bool removeIdleSession(const QString& path, qint64 writtenMs) {
  const std::string file = QFile::encodeName(path).toStdString();
  const std::optional<platform::UniqueFd> held = common::session::tryLock(file);
  if (!held) return false;
  const FileStamp now = stampOf(path);
  if (now.regularFile && now.writtenMs != writtenMs) return false;
  const bool gone = ::unlink(file.c_str()) == 0 || errno == ENOENT;
  // Removed while still held: a request waiting for this lock then finds no session and starts
  // a new one under a new id.
  ::unlink(common::session::lockPathOf(file).c_str());
  return gone;
}

}  // namespace

void TjtwMod::tmrJTWTimer() {
  bool& running = m_kmod.state().jtwTickRunning;  // tmrJTW's Tag
  if (running) return;
  running = true;
  // The sessions are scanned while the web executor is on and its switch is not running.
  const WebExecutorControls& p80 = m_kmod.state().webExecutor;
  m_tickInput = {now(), p80.enabled && p80.checked, serverHostPort(), m_kmod.consoleFolder()};
  m_tickBusy = true;
  try {
    m_tickWorker.start([this] { runTick(); }, this, [this] { endTick(); });
  } catch (const std::system_error&) {
    // No thread to be had: this tick runs here rather than being lost.
    doLog("Quill tmrJTWTimer: no thread for the tick, run on the window's thread");
    runTick();
    endTick();
  }
}

void TjtwMod::runTick() {
  const qint64 tickNow = m_tickInput.now;
  try {
    const common::EnvelopeKeys keys = common::loadEnvelopeKeys(tickWebRoot().toStdString());
    expireMediaCache(tickNow);
    if (m_tickInput.scanSessions) scanSessions(tickNow, keys);
    if (tickStopped()) {
      doLog("Quill tmrJTWTimer: stopped at the console's close, the files left wait for the next run");
      return;
    }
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
  m_tickWorker.join();
  m_tickBusy = false;
  m_shown = m_live;
  m_kmod.state().jtwTickRunning = false;
}

void TjtwMod::stopForClose() {
  tmrJTW.stop();
  if (!m_tickBusy) return;
  // Never left running: the thread reads this module and logs through the console's profile,
  // both gone soon after. Stopped, it ends within the work of one file.
  m_tickWorker.abort();
  endTick();
}

void TjtwMod::expireMediaCache(qint64 tickNow) {
  m_live.cacheFiles = 0;
  m_live.cacheSize = 0;
  const QString folder = m_tickInput.consoleFolder + "jtweb/tmp/jtcache/";
  for (const QString& name : entryNames(folder)) {
    if (tickStopped()) return;
    const FileStamp file = stampOf(folder + name);
    if (!file.regularFile) continue;
    if (tickNow - secondsOf(file.writtenMs) >= kCacheSeconds) {
      QFile::remove(folder + name);  // a failed deletion is not reported
      continue;
    }
    ++m_live.cacheFiles;
    m_live.cacheSize += file.size;
  }
}

void TjtwMod::scanSessions(qint64 tickNow, const common::EnvelopeKeys& keys) {
  const QString folder = m_tickInput.consoleFolder + "jtweb/tmp/jtsess/";
  // The table's keys for this tick's look-ups; a linear search per file cost more than the rest
  // of a tick over unchanged files.
  QHash<QString, int> positions;
  for (int index = static_cast<int>(m_live.table.size()) - 1; index >= 0; --index)
    if (!m_live.table[index].key.isEmpty()) positions.insert(m_live.table[index].key, index);
  bool serverReachable = true;
  const std::string root = tickWebRoot().toStdString();
  const QStringList names = entryNames(folder);
  // Accepted uploads whose files are gone need no remembering any more.
  m_handedOn.removeIf([&names](const QHash<QString, qint64>::iterator it) { return !names.contains(it.key()); });
  for (const QString& name : names) {
    // Stopped at the close: the files not reached yet stay as they are.
    if (tickStopped()) return;
    if (!isSessionName(name)) continue;
    const QString path = folder + name;
    // The age is taken now, not at the listing: an upload before this file may have taken long.
    const FileStamp stamp = stampOf(path);
    if (!stamp.regularFile) continue;
    int pos = positions.value(name, -1);
    SessionFileFacts facts;
    facts.ageSeconds = sessionAge(tickNow, stamp.writtenMs);
    const bool idle = common::session::isIdleAge(facts.ageSeconds);
    facts.unchangedSinceEntry = pos != -1 && stamp.writtenMs == m_live.table[pos].fileTime.toMSecsSinceEpoch();
    facts.serverReachable = serverReachable;
    if (!needsReading(idle, facts.unchangedSinceEntry)) continue;

    // A session that cannot be read is settled like one without a state; the error then ends the
    // tick.
    std::exception_ptr error;
    std::optional<boost::json::object> session;
    try {
      const std::string text = common::getFileContent(path.toStdString());
      OpenedSessionFile opened = openSessionText(text, keys.sessionFileKey);
      if (opened.sealedOtherwise) doLog("Quill jtwTimer error processing " + name);
      session = std::move(opened.session);
      if (session) facts.state = sessionNumber(*session, common::session::kStt);
    } catch (...) {
      error = std::current_exception();
    }
    const auto handed = m_handedOn.constFind(name);
    facts.handedOn = handed != m_handedOn.constEnd() && *handed == stamp.writtenMs;
    // An idle exam of a ticket whose result has left (finished in another session) is stale: its
    // upload would offer the finished exam for resuming.
    std::string tiket;
    if (idle && session && facts.state == common::session::kSttExam) {
      tiket = sessionTextOrEmpty(*session, common::session::kTiket);
      facts.resultLeft = !tiket.empty() && common::resultFateOf(root, tiket) != common::ResultFate::None;
    }

    switch (decideSessionFile(facts)) {
      case SessionFileAction::LeaveAlone:
        break;
      case SessionFileAction::FillEntry:
        fillEntry(name, *session, stamp.writtenMs, positions);
        break;
      case SessionFileAction::Wait:
        if (pos != -1) clearJTW(pos);
        break;
      case SessionFileAction::Remove:
        if (pos != -1) clearJTW(pos);
        if (removeIdleSession(path, stamp.writtenMs)) m_handedOn.remove(name);
        break;
      case SessionFileAction::RemoveStale:
        if (pos != -1) clearJTW(pos);
        if (removeIdleSession(path, stamp.writtenMs)) {
          m_handedOn.remove(name);
          doLog("Quill AutoSave skipped for " + name + ": the result of ticket " + QString::fromStdString(tiket) +
                " has left already, stale session removed");
        }
        break;
      case SessionFileAction::AutoSave: {
        if (pos != -1) clearJTW(pos);
        const AutoSaveOutcome saved = autoSave(name, stamp.writtenMs, *session, keys, tickNow);
        serverReachable = saved.serverReached;
        if (saved.serverReached && saved.removable && removeIdleSession(path, stamp.writtenMs)) m_handedOn.remove(name);
        if (saved.error) error = saved.error;
        break;
      }
    }
    if (error) std::rethrow_exception(error);
  }
}

void TjtwMod::fillEntry(const QString& fileName, const boost::json::object& session, qint64 writtenMs,
                        QHash<QString, int>& positions) {
  m_refusedNotKept.remove(fileName);  // the participant is back: a later upload is a new one
  int pos = positions.value(fileName, -1);
  if (pos == -1) {
    pos = appendJTW(fileName);
    if (pos == -1) return;  // the table could not grow: the session goes without an entry this tick
    // The entry taken may have held an older key.
    positions.removeIf([pos](const QHash<QString, int>::iterator it) { return it.value() == pos; });
    positions.insert(fileName, pos);
  }
  m_live.table[pos] = slotOfSession(fileName, session, writtenMs);
}

TjtwMod::AutoSaveOutcome TjtwMod::autoSave(const QString& fileName, qint64 writtenMs,
                                           const boost::json::object& session, const common::EnvelopeKeys& keys,
                                           qint64 tickNow) {
  AutoSaveOutcome outcome;
  doLog("Quill AutoSaving " + fileName);
  std::string soal;
  std::string tiket;
  try {
    soal = sessionText(session, common::session::kSoal);
    tiket = sessionText(session, common::session::kTiket);
  } catch (...) {
    // Nothing to upload: the file goes like any idle session, and the error ends the tick.
    outcome.error = std::current_exception();
    return outcome;
  }
  std::string payload;
  try {
    payload = getJTWLoad(soal, PayloadForm::Key);
  } catch (const std::exception& error) {
    // The file would go with its answers: they are kept for the operator first, or the file stays.
    outcome.removable = keepUncountedAutoSave(session, error.what(), keys, tickNow);
    if (outcome.removable) m_handedOn.insert(fileName, writtenMs);
    outcome.error = std::current_exception();
    return outcome;
  }
  if (auto refused = m_refusedNotKept.find(fileName); refused != m_refusedNotKept.end()) {
    // Refused before: sending the same upload again would only cost three posts a tick.
    outcome.removable = keepRefusedAutoSave(session, payload, *refused, keys, tickNow);
    if (!outcome.removable) return outcome;
    m_refusedNotKept.erase(refused);
    m_handedOn.insert(fileName, writtenMs);
    return outcome;
  }
  const common::AutosaveOutcome posted = common::postAutosave(m_tickInput.server, tiket, payload, m_pause);
  outcome.serverReached = posted.reached;
  if (posted.saved) {
    m_handedOn.insert(fileName, writtenMs);  // until its file is gone
    return outcome;
  }
  if (!posted.reached) return outcome;  // the file waits for a later tick
  // Status 200 without "ok": the file goes, so its answers are kept for the operator first.
  if (keepRefusedAutoSave(session, payload, posted.reply, keys, tickNow)) {
    m_handedOn.insert(fileName, writtenMs);
    return outcome;
  }
  m_refusedNotKept.insert(fileName, posted.reply);
  outcome.removable = false;
  return outcome;
}

void TjtwMod::sweepSlots() {
  const QStringList listed = entryNames(m_tickInput.consoleFolder + "jtweb/tmp/jtsess");
  const QSet<QString> present(listed.begin(), listed.end());
  for (int index = 0; index < m_live.table.size(); ++index) {
    if (!present.contains(m_live.table[index].key)) clearJTW(index);
  }
}

}  // namespace console
