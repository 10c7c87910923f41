// TjtwMod, the console's web executor module: the site configuration fetch (doIdent), the session
// timer with its slot table, the idle-session auto-save, media cache expiry and the resend of
// kept result posts. The timer's tick runs on a thread of its own, so that a site exam server
// that is slow to answer never holds the window.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <boost/json/value.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "common/http_abort.h"
#include "common/keys.h"
#include "common/line_value.h"
#include "common/pause.h"
#include "console/core/abortable_worker.h"
#include "console/core/client_cap.h"
#include "console/core/jtw_slot.h"

namespace console {

class TKMod;

class TjtwMod : public QObject {
  Q_OBJECT

 public:
  // The timer runs from here on, every 3000 ms.
  explicit TjtwMod(TKMod& kmod, QObject* owner = nullptr);
  ~TjtwMod() override;

  // The console's settings file (section httpd). Default: the program path with ".conf".
  void setSettingsPath(const QString& path) { m_settingsPath = path; }
  QString settingsPath() const;
  // Unix seconds of "now"; the local clock unless a test sets another.
  void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
  // How the auto-save waits between its tries (the real pause, which the close cuts short, unless
  // a test sets another); set between ticks.
  void setPause(common::Pause pause) { m_pause = std::move(pause); }

  // Paths below the console folder.
  QString webRoot() const;
  QString identCachePath() const;
  QString serverConfigPath() const;

  // What a site configuration fetch came to.
  struct IdentOutcome {
    bool started = false;  // ident.cache and srv.conf written, lighttpd started
    bool aborted = false;  // the console's close ended it: nothing written or started
    // A value that may not go into its file (a line break from the site exam server, say):
    // nothing was written.
    std::optional<common::LineValueError> refused;
  };
  using IdentDone = std::function<void(const IdentOutcome&)>;
  // Site configuration fetch, ident.cache and srv.conf, start of lighttpd. The request (up to 3
  // tries) runs on a thread of its own, so that the window, its messages and discovery keep
  // answering while the site exam server is slow or silent; once it has ended, on the GUI thread,
  // both files are written and lighttpd started, and then `done` runs with the outcome. One fetch
  // at a time: throws std::logic_error while one runs.
  void doIdent(IdentDone done);
  bool identRunning() const { return m_ident != nullptr; }
  // For the console's close: the running fetch's request and pause end at once, its thread is
  // joined, and its `done` runs here with an aborted outcome. Without a fetch it does nothing.
  void abortIdent();
  // Opens a reply envelope with the request's uid; `result` unchanged on failure.
  bool getTransResult(const std::string& data, const std::string& key, std::string& result);
  // The process id of the lighttpd this module started last, 0 when none.
  qint64 startedServerPid() const { return m_serverPid; }
  // The per-client connection cap that doIdent loads before it starts lighttpd; the switch-off
  // removes it once lighttpd is stopped.
  ClientCap& clientCap() { return m_clientCap; }

  // The session timer. A tick takes what it reads of the console (state, server, console folder)
  // on the GUI thread, does its work (files and requests) on a thread of its own, and hands its
  // outcome back to the GUI thread, where the windows' copy of the table is taken and the
  // re-entry flag (ConsoleState::jtwTickRunning) is cleared.
  QTimer tmrJTW;
  void tmrJTWTimer();
  bool tickRunning() const { return m_tickBusy; }
  // For the console's close: no further tick starts, and a tick in progress is stopped and waited
  // for, so that nothing of it outlives this module or the console's log profile. Its request ends
  // at once as a failed try, its pause is cut short, and it stops before its next file: the
  // session files it has not settled stay for the next run. Called again, or without a tick, it
  // only stops the timer.
  void stopForClose();

  // What the windows read: the table and counters as the last tick left them.
  const JtwSlotView& shownSlots() const { return m_shown; }

  // Slot table, as the tick keeps it: used by the tick and, between ticks, on the GUI thread.
  void flushJTW();
  void clearJTW(int index);
  int appendJTW(const QString& fileName);
  int getJTWCount() const { return m_live.getJTWCount(); }
  int getJTWPos(const QString& fileName) const;
  qint32 getJTWStt(int index) const { return m_live.getJTWStt(index); }
  const TJTWSlot& slotAt(int index) const { return m_live.slotAt(index); }
  TJTWSlot& slotAt(int index) { return m_live.table[index]; }
  qint32 cacheCount() const { return m_live.cacheCount(); }
  qint64 cacheBytes() const { return m_live.cacheBytes(); }

  // The head value `name` of a question set's prefix as text; empty and a log line on error.
  std::string getJTWHeadStr(const boost::json::value& soal, const std::string& name);
  // How a save payload names each question's chosen option: by the number in the option's key
  // (what the console's auto-save sends), or by the option's id.
  enum class PayloadForm { Key, OptionId };
  // The save payload of a question set given as JSON text; empty when the text does not parse.
  // Throws when the question set cannot be walked.
  std::string getJTWLoad(const std::string& soalText, PayloadForm form);

 private:
  // One site configuration fetch, shared by the GUI thread and the fetch's thread.
  struct IdentRun {
    std::string server;  // host:port, taken when the fetch began
    common::HttpAbort abort;  // ends the request and the pause between tries
    std::optional<boost::json::value> reply;  // the first reply that opened and parsed
  };
  // On the fetch's thread: the tries of request C1.
  void fetchIdent(IdentRun& run);
  // On the GUI thread once the fetch's thread is done: the files, lighttpd, and `done`.
  void finishIdent(const std::shared_ptr<IdentRun>& run);
  IdentOutcome writeSite(const boost::json::value& reply, const std::string& server);

  void runTick();  // on the tick's thread
  void endTick();  // on the GUI thread, once the tick's work is done
  // The close asked the running tick to stop: it settles the file at hand and goes no further.
  bool tickStopped() const { return m_tickWorker.aborted(); }
  // The web root as the running tick took it.
  QString tickWebRoot() const { return m_tickInput.consoleFolder + "jtweb"; }
  qint64 now() const;
  void expireMediaCache(qint64 now);
  void scanSessions(qint64 now, const common::EnvelopeKeys& keys);
  // Fills the entry of an active session, taking a free one when it has none (`positions`: the
  // table's keys, kept up to date).
  void fillEntry(const QString& fileName, const boost::json::object& session, qint64 writtenMs,
                 QHash<QString, int>& positions);
  struct AutoSaveOutcome {
    bool serverReached = true;  // the last try reached the site exam server (status 200)
    // False when the file must stay: the server refused the upload, or its payload could not be
    // built, and the answers could not be kept in jtunsent.
    bool removable = true;
    std::exception_ptr error;  // the payload could not be built: ends the tick once the file is settled
  };
  // Uploads one idle running exam, or keeps its answers when the server refuses them.
  AutoSaveOutcome autoSave(const QString& fileName, qint64 writtenMs, const boost::json::object& session,
                           const common::EnvelopeKeys& keys, qint64 now);
  bool keepUncountedAutoSave(const boost::json::object& session, const std::string& reason,
                             const common::EnvelopeKeys& keys, qint64 now);
  bool keepRefusedAutoSave(const boost::json::object& session, const std::string& payload, const std::string& reply,
                           const common::EnvelopeKeys& keys, qint64 now);
  void resendKeptResult(qint64 now, const common::EnvelopeKeys& keys);
  void sweepSlots();
  std::string serverHostPort() const;
  // Loads the per-client connection cap for the web port, as the operator's entries set it.
  void setClientCap(int port, const ServerConfigEntries& operatorEntries);
  // One debug-log line, straight to the shared log (also from the tick's thread, which reads
  // nothing of TKMod).
  void doLog(const QString& line);

  // Everything the running tick reads of the console, taken on the GUI thread when it started.
  struct TickInput {
    qint64 now = 0;
    bool scanSessions = false;  // the web executor check box was enabled and checked
    std::string server;         // host:port of the site exam server
    QString consoleFolder;      // ending in "/"
  };
  TickInput m_tickInput;
  bool m_tickBusy = false;  // GUI thread: from the start of a tick to its end
  JtwSlotTable m_shown;  // what the windows read: m_live as the last tick left it

  TKMod& m_kmod;
  QString m_settingsPath;
  std::function<qint64()> m_clock;
  common::Pause m_pause = common::sleepPause;
  JtwSlotTable m_live;  // the table and counters as the tick keeps them
  qint64 m_serverPid = 0;
  // The running site configuration fetch, its thread and what runs when it is done.
  std::shared_ptr<IdentRun> m_ident;
  std::thread m_identThread;
  IdentDone m_identDone;
  ClientCap m_clientCap;
  // Kept result files that failed, with the Unix second from which they may be tried again.
  QHash<QString, qint64> m_resendNotBefore;
  // Idle sessions whose upload the server refused but whose kept copy could not be written yet:
  // file name -> the server's reply. Only the keeping is tried again, not the upload.
  QHash<QString, std::string> m_refusedNotKept;
  // Idle running exams whose answers were handed on (the server said "ok", or they were kept in
  // jtunsent) until their file is gone: file name -> the file's last-write time (ms) then. While
  // its deletion fails, the same file is neither posted nor kept again; a file written since is
  // a new upload. Kept for the console's lifetime (a restart posts such a file once more).
  QHash<QString, qint64> m_handedOn;
  // The tick's thread. Last, so that it is joined before any member the tick uses goes.
  AbortableWorker m_tickWorker;
};

}  // namespace console
