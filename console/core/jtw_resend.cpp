// Kept uploads in jtweb/tmp/jtunsent: the resend of result posts that never reached the site
// exam server (one per tick, a failed one waits a minute), the keeping of refused auto-saves and
// of idle exams whose auto-save could not be built.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <boost/json.hpp>

#include <exception>

#include "common/envelope.h"
#include "common/file.h"
#include "common/random.h"
#include "common/session_file.h"
#include "common/site_server.h"
#include "common/unsent_results.h"
#include "console/core/jtw_mod.h"
#include "console/core/jtw_session.h"
#include "console/core/kmod.h"

namespace console {

namespace {

// Tick times are in seconds, so a file tried at tickNow 1000 is not tried again before 1060,
// whether its post failed or the file could not be read.
constexpr qint64 kResendWaitSeconds = 60;

// Kept result posts end in ".res"; refused auto-saves are kept under another ending, since they
// are for the operator and are not sent again.
const char* const kKeptResultPattern = "*.res";
const char* const kRefusedAutoSaveEnding = ".refused";

}  // namespace

// Tries at most one kept result per tick. It takes the names in name order, skips those still
// waiting, and returns after the first try whatever its outcome, so a failing file steps aside and
// lets later names have their turns in later ticks.
void TjtwMod::resendKeptResult(qint64 tickNow, const common::EnvelopeKeys& keys) {
  const QString folder = QString::fromStdString(common::unsentResultFolder(tickWebRoot().toStdString()));
  // Refused auto-saves end in kRefusedAutoSaveEnding, so this pattern never lists them and they
  // are never posted again.
  const QStringList names = QDir(folder).entryList({kKeptResultPattern}, QDir::Files, QDir::Name);
  // Entries of files that are gone need no wait any more.
  for (auto it = m_resendNotBefore.begin(); it != m_resendNotBefore.end();)
    it = names.contains(it.key()) ? std::next(it) : m_resendNotBefore.erase(it);

  for (const QString& name : names) {
    auto waiting = m_resendNotBefore.constFind(name);
    // A name with no entry, or whose wait has run out, is tried now; all others are skipped this
    // tick.
    if (waiting != m_resendNotBefore.constEnd() && tickNow < waiting.value()) continue;

    // This is the one try of this tick.
    m_resendNotBefore[name] = tickNow + kResendWaitSeconds;
    std::string text;
    common::UnsentResult result;
    // Either the read or the opening with the session file key can fail; both leave the file in
    // place.
    if (!common::readWholeFile((folder + "/" + name).toStdString(), text) ||
        !common::readUnsentResult(text, keys.sessionFileKey, result)) {
      doLog("Quill jtwResend " + name + ": not a kept result, left alone");
      return;
    }
    std::string reply;
    const bool reached = common::postResultTry(m_tickInput.server, result.idPusat, result.tiket, result.payload, result.res, reply);
    // Only the exact reply "ok" counts as delivered; any other answer, or no answer, keeps the
    // file and its one-minute wait.
    if (reached && reply == "ok") {
      QFile::remove(folder + "/" + name);
      // The file is gone, so its wait entry is dropped at once rather than at the next tick's
      // pruning.
      m_resendNotBefore.remove(name);
      doLog("Quill jtwResend " + name + ": ok, removed");
      return;
    }
    doLog("Quill jtwResend " + name + ": " +
          (reached ? "answered " + QString::fromStdString(reply).left(40) : QString("server not reached")) +
          ", kept");
    return;
  }
}

// Called when the auto-save payload cannot be built. It keeps the exam's answers for the operator
// using lenient reads, so a session with missing members still yields a record. True tells the
// caller the session file may be removed.
bool TjtwMod::keepUncountedAutoSave(const boost::json::object& session, const std::string& reason,
                                    const common::EnvelopeKeys& keys, qint64 tickNow) {
  const boost::json::value* idPusat = session.if_contains(common::session::kIdPusat);
  common::UncountedExam exam;
  // Only an int64 member is taken; a missing member or one of another JSON type gives -1.
  exam.idPusat = idPusat && idPusat->is_int64() ? static_cast<std::int32_t>(idPusat->as_int64()) : -1;
  exam.tiket = sessionTextOrEmpty(session, common::session::kTiket);
  exam.soal = sessionTextOrEmpty(session, common::session::kSoal);
  exam.reason = "auto-save payload not built: " + reason;
  exam.idLogin = sessionTextOrEmpty(session, common::session::kIdLogin);
  exam.finishedAt = tickNow;
  if (common::keepUncountedExam(tickWebRoot().toStdString(), keys.sessionFileKey, exam)) {
    doLog(QString::fromStdString("Quill AutoSave not built (" + reason + "), answers kept for " + exam.idLogin));
    return true;
  }
  doLog(QString::fromStdString("Quill AutoSave not built (" + reason + "), answers not kept, session file left"));
  return false;
}

// Seals the refused upload with the server's reply, then writes it into the unsent-results folder.
// Any exception, including a failed seal, returns false so that the caller keeps the session file.
bool TjtwMod::keepRefusedAutoSave(const boost::json::object& session, const std::string& payload,
                                  const std::string& reply, const common::EnvelopeKeys& keys, qint64 tickNow) {
  try {
    const boost::json::value* tiket = session.if_contains(common::session::kTiket);
    const boost::json::value* login = session.if_contains(common::session::kIdLogin);
    // Ticket and login are copied as they stand, whatever their JSON type, and are an empty text
    // when absent.
    boost::json::object kept = {{"kind", "autosave"},
                                {"param", tiket ? *tiket : boost::json::value("")},
                                {"load", payload},
                                {"reply", reply},
                                {"id_login", login ? *login : boost::json::value("")},
                                {"time", tickNow}};
    std::string sealed;
    if (!common::getStrTranscode(boost::json::serialize(kept), keys.sessionFileKey, true, sealed))
      throw std::runtime_error("envelope not made");
    const std::string folder = common::unsentResultFolder(tickWebRoot().toStdString());
    // The folder may not exist before the first kept file.
    QDir().mkpath(QString::fromStdString(folder));
    // For example, tickNow 5000 gives "5000-autosave-" followed by eight random characters and
    // ".refused". The random part keeps two refusals of the same second apart.
    const std::string name = std::to_string(tickNow) + "-autosave-" + common::getRandomStr(8) + kRefusedAutoSaveEnding;
    common::writeFileWhole(folder + "/" + name, sealed);
    doLog(QString::fromStdString("Quill AutoSave refused (" + reply.substr(0, 40) + "), upload kept in " + name));
    return true;
  } catch (const std::exception& error) {
    doLog(QString("Quill AutoSave refused, upload not kept, session file left: ") + error.what());
    return false;
  }
}

}  // namespace console
