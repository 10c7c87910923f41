// TjtwMod, the console's web executor module: the site configuration fetch (doIdent), the session
// timer with its slot table, the idle-session auto-save, media cache expiry and the resend of
// kept result posts.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <boost/json/value.hpp>

#include <functional>
#include <string>

#include "common/keys.h"
#include "console/core/jtw_slot.h"

namespace console {

class TKMod;
class WebExecutorBox;

class TjtwMod : public QObject, public JtwSlotView {
  Q_OBJECT

 public:
  // The timer runs from here on, every 3000 ms.
  explicit TjtwMod(TKMod& kmod, QObject* owner = nullptr);

  // The web executor check box the tick reads (checked = on, disabled = its switch runs). Without
  // one the web executor counts as off.
  void setWebExecutorBox(const WebExecutorBox* box) { m_box = box; }
  // The console's settings file (section httpd). Default: the program path with ".conf".
  void setSettingsPath(const QString& path) { m_settingsPath = path; }
  QString settingsPath() const;
  // Unix seconds of "now"; the local clock unless a test sets another.
  void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

  // Paths below the console folder.
  QString webRoot() const;
  QString identCachePath() const;
  QString serverConfigPath() const;

  // Site configuration fetch, ident.cache and srv.conf, start of lighttpd.
  bool doIdent();
  // Opens a reply envelope with the request's uid; `result` unchanged on failure.
  bool getTransResult(const std::string& data, const std::string& key, std::string& result);
  // The process id of the lighttpd this module started last, 0 when none.
  qint64 startedServerPid() const { return m_serverPid; }

  QTimer tmrJTW;
  void tmrJTWTimer();

  // Slot table.
  void flushJTW();
  void clearJTW(int index);
  int appendJTW(const QString& fileName);
  int getJTWCount() const override { return static_cast<int>(m_slots.size()); }
  int getJTWPos(const QString& fileName) const;
  qint32 getJTWStt(int index) const override;
  const TJTWSlot& slotAt(int index) const override { return m_slots.at(index); }
  TJTWSlot& slotAt(int index) { return m_slots[index]; }
  qint32 cacheCount() const override { return m_cacheCount; }
  qint64 cacheBytes() const override { return m_cacheBytes; }

  // The head value `name` of a question set's prefix as text; empty and a log line on error.
  std::string getJTWHeadStr(const boost::json::value& soal, const std::string& name);
  // The key-form save payload of a question set given as JSON text; empty when the text does
  // not parse. Throws when the question set cannot be walked.
  std::string getJTWLoad(const std::string& soalText, bool idForm);

 private:
  qint64 now() const;
  void expireMediaCache(qint64 now);
  void scanSessions(qint64 now, const common::EnvelopeKeys& keys);
  // Uploads one idle running exam; `success` becomes the transport result of the last try. False
  // when the server refused it and the upload could not be kept, so the file must stay.
  bool autoSave(const QString& fileName, const boost::json::object& session, const common::EnvelopeKeys& keys,
                qint64 now, bool& success);
  bool keepRefusedAutoSave(const boost::json::object& session, const std::string& payload, const std::string& reply,
                           const common::EnvelopeKeys& keys, qint64 now);
  void resendKeptResult(qint64 now, const common::EnvelopeKeys& keys);
  void sweepSlots();
  std::string serverHostPort() const;
  void doLog(const QString& line);

  TKMod& m_kmod;
  const WebExecutorBox* m_box = nullptr;
  QString m_settingsPath;
  std::function<qint64()> m_clock;
  QVector<TJTWSlot> m_slots;
  qint32 m_cacheCount = 0;
  qint64 m_cacheBytes = 0;
  qint64 m_serverPid = 0;
  // Kept result files that failed, with the Unix second from which they may be tried again.
  QHash<QString, qint64> m_resendNotBefore;
  // Idle sessions whose upload the server refused but whose kept copy could not be written yet:
  // file name -> the server's reply. Only the keeping is tried again, not the upload.
  QHash<QString, std::string> m_refusedNotKept;

};

}  // namespace console
