// The session files of one web root as one request sees them: the keys that seal them, the lock
// that serialises the steps of a session, and the session's text as it was loaded or last written.
// The CGI frame makes one store per request and hands it to the program's handler.
#pragma once

#include "common/keys.h"
#include "webexec/shared/cgi_request.h"
#include "webexec/shared/session.h"
#include "webexec/shared/session_lock.h"
#include "webexec/shared/site_config.h"

#include <boost/json/storage_ptr.hpp>

#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace webexec {

class SessionStore {
 public:
  // Inline, like release(): a program that reads no session (the asset program) links the frame
  // without the session code and what that code pulls in.
  explicit SessionStore(std::string webRoot) : m_webRoot(std::move(webRoot)) {}
  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;

  // The web root (no trailing separator): session, cache, result and archive files lie below it.
  const std::string& webRoot() const { return m_webRoot; }
  // The envelope keys of this web root, read from its settings at the first use.
  const common::EnvelopeKeys& keys();
  // Memory for the session's JSON documents: they live until the request ends, so a monotonic
  // resource builds them fast and frees them at once. The store must outlive every session record
  // it loaded.
  const boost::json::storage_ptr& documentStorage();

  // The session step (doSessInit): loads the site configuration into `identList` and the session
  // into `P80Cli`. False only when there is no site configuration file. On return `sessionId`
  // names the session (a new one when the cookie named none that could be loaded). A writer
  // (SessionUse::WriteBack) of a stored session takes its lock, waiting up to the lock wait; when
  // it cannot, P80Cli.busy() is set and the session was neither read nor touched.
  bool init(const FieldList& cookies, const std::string& clientAddress, std::string& sessionId, TP80Cli& P80Cli,
            SiteConfig& identList, SessionUse use);

  // The write-back (doSessClose): writes the session when it changed, whole and flushed, and
  // marks it stored; the lock stays held. A busy session, and the empty id of a site without
  // configuration, write nothing. On failure `error` is set and the file holds the session as it
  // was.
  void close(const std::string& sessionId, TP80Cli& P80Cli, std::error_code& error);

  // Releases the session's lock (doSessRelease), once the reply has left. Nothing when none is held.
  void release() { m_lock.release(); }

  // Writes the session as the file of that id (whole and flushed, or not at all) and marks it
  // stored. A record that encodes to the text as loaded or last written needs no new file. On
  // failure `error` is set and a log line names the step.
  void commit(const std::string& sessionId, TP80Cli& P80Cli, std::error_code& error);

  // Stores a copy of the session's running exam under a new id, idle from the start, so that the
  // console's next tick uploads it like any idle exam; its ticket's end time is marked first
  // (common::storeExamEnd). The new id; `error` when either cannot be stored.
  std::string setAside(const TP80Cli& P80Cli, std::error_code& error);

 private:
  std::string sessionFolder() const { return m_webRoot + "/tmp/jtsess"; }
  std::string newSessionId() const;

  std::string m_webRoot;
  std::optional<common::EnvelopeKeys> m_keys;
  boost::json::storage_ptr m_storage;
  bool m_storageMade = false;
  SessionLock m_lock;
  // The JSON text of the session file as loaded or last written, and its id: a record that
  // encodes to the same text needs no new file (its time was set when it was loaded), which spares
  // a step that changed nothing the envelope, the write and the flush to disk.
  std::string m_storedId;
  // Shared with the record's documents, which keep their stored text in it until they are used.
  std::shared_ptr<const std::string> m_storedText;
};

// The session routines under their usual names, on the request's store.
inline bool doSessInit(SessionStore& store, const FieldList& cookies, const std::string& clientAddress,
                       std::string& sessionId, TP80Cli& P80Cli, SiteConfig& identList,
                       SessionUse use = SessionUse::WriteBack) {
  return store.init(cookies, clientAddress, sessionId, P80Cli, identList, use);
}
inline void doSessClose(SessionStore& store, const std::string& sessionId, TP80Cli& P80Cli, std::error_code& error) {
  store.close(sessionId, P80Cli, error);
}
inline void doSessRelease(SessionStore& store) { store.release(); }
inline void doSessCommit(SessionStore& store, const std::string& sessionId, TP80Cli& P80Cli, std::error_code& error) {
  store.commit(sessionId, P80Cli, error);
}

}  // namespace webexec
