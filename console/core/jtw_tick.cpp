// One tick of the session timer: media cache expiry, the session scan with the auto-save of idle
// running exams, the resend of one kept result, and the slot sweep.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <boost/json.hpp>

#include <exception>

#include "common/encode.h"
#include "common/envelope.h"
#include "common/file.h"
#include "common/questionset_read.h"
#include "common/random.h"
#include "console/core/jtw_mod.h"
#include "console/core/kmod.h"
#include "console/core/site_requests.h"
#include "console/core/web_executor_box.h"

namespace console {

namespace {

constexpr qint64 kIdleSeconds = 900;
constexpr qint64 kCacheSeconds = 7200;
constexpr int kSaveTries = 3;
constexpr int kSavePauseMs = 100;
constexpr qint32 kExamRunning = 120;

bool isSessionName(const QString& name) {
  static const QRegularExpression guid(
      "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$");
  return guid.match(name).hasMatch();
}

std::string textOf(const boost::json::object& session, const char* name) {
  const boost::json::value& value = common::questionset::member(session, name);
  if (!value.is_string()) throw std::runtime_error(std::string("session member ") + name + " is not a text");
  return std::string(value.as_string());
}

qint32 numberOf(const boost::json::object& session, const char* name) {
  return common::questionset::readInt32(common::questionset::member(session, name), name);
}

// Deletes an idle session file and the lock file the CGI programs keep beside it; failures are
// ignored (another process may have removed or be holding it).
void deleteSessionFile(const QString& path) {
  QFile::remove(path);
  QFile::remove(path + ".lock");
}

}  // namespace

void TjtwMod::tmrJTWTimer() {
  if (tmrJTW.property("Tag").toInt() == 1) return;
  tmrJTW.setProperty("Tag", 1);
  const qint64 tickNow = now();
  try {
    const common::EnvelopeKeys keys = common::loadEnvelopeKeys(webRoot().toStdString());
    expireMediaCache(tickNow);
    if (m_box && m_box->isEnabled() && m_box->isChecked()) scanSessions(tickNow, keys);
    resendKeptResult(tickNow, keys);
    sweepSlots();
  } catch (const std::exception& error) {
    // The rest of this tick is skipped; the next tick starts afresh.
    doLog(QString("Quill tmrJTWTimer Exception: ") + error.what());
  }
  tmrJTW.setProperty("Tag", 0);
}

void TjtwMod::expireMediaCache(qint64 tickNow) {
  m_cacheCount = 0;
  m_cacheBytes = 0;
  const QDir folder(m_kmod.consoleFolder() + "jtweb/tmp/jtcache");
  const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& file : files) {
    if (tickNow - file.lastModified().toSecsSinceEpoch() >= kCacheSeconds) {
      QFile::remove(file.filePath());  // a failed deletion is not reported
      continue;
    }
    ++m_cacheCount;
    m_cacheBytes += file.size();
  }
}

void TjtwMod::scanSessions(qint64 tickNow, const common::EnvelopeKeys& keys) {
  const QDir folder(m_kmod.consoleFolder() + "jtweb/tmp/jtsess");
  const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  bool success = true;
  for (const QFileInfo& entry : entries) {
    const QString name = entry.fileName();
    if (!isSessionName(name)) continue;
    QFileInfo file(entry.filePath());
    file.refresh();
    const QDateTime written = file.lastModified();
    const bool idle = tickNow - written.toSecsSinceEpoch() >= kIdleSeconds;
    int pos = getJTWPos(name);
    // An active file unchanged since its entry was filled is not read again.
    if (pos != -1 && written == m_slots[pos].fileTime && !idle) continue;

    try {
      const std::string text = common::getFileContent(file.filePath().toStdString());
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
        if (pos == -1) pos = appendJTW(name);
        if (pos != -1) {  // the table could not grow: the session goes without an entry this tick
          TJTWSlot filled;
          filled.key = name;
          filled.id_login = QString::fromStdString(textOf(*session, "id_login"));
          filled.id_peserta = numberOf(*session, "id_peserta");
          filled.id_pusat = numberOf(*session, "id_pusat");
          filled.ip_addr = QString::fromStdString(textOf(*session, "ip_addr"));
          filled.nama = QString::fromStdString(textOf(*session, "nama"));
          filled.stt = numberOf(*session, "stt");
          filled.fileTime = written;
          m_slots[pos] = filled;
        }
      } else if (session && idle) {
        if (pos != -1) clearJTW(pos);
        if (success && numberOf(*session, "stt") == kExamRunning) autoSave(name, *session, keys, tickNow, success);
      }
    } catch (...) {
      // The file at hand is still settled before the error ends the tick.
      if (success && idle) deleteSessionFile(file.filePath());
      throw;
    }
    if (success && idle) deleteSessionFile(file.filePath());
  }
}

void TjtwMod::autoSave(const QString& fileName, const boost::json::object& session, const common::EnvelopeKeys& keys,
                       qint64 tickNow, bool& success) {
  doLog("Quill AutoSaving " + fileName);
  const std::string payload = getJTWLoad(textOf(session, "soal"), false);
  const std::string tiket = textOf(session, "tiket");
  std::string reply;
  for (int attempt = 0; attempt < kSaveTries; ++attempt) {
    reply.clear();
    success = postAutoSave(serverHostPort(), tiket, payload, common::getRandomStr(8), reply);
    if (success && reply == "ok") return;
    QThread::msleep(kSavePauseMs);
  }
  // Status 200 without "ok": the file goes, so its answers are kept for the operator first.
  if (success) keepRefusedAutoSave(session, payload, reply, keys, tickNow);
}

void TjtwMod::sweepSlots() {
  const QString folder = m_kmod.consoleFolder() + "jtweb/tmp/jtsess/";
  for (int index = 0; index < m_slots.size(); ++index) {
    const QString& key = m_slots[index].key;
    if (key.isEmpty() || !QFileInfo::exists(folder + key)) clearJTW(index);
  }
}

}  // namespace console
