// The site exam server as the tests and the demo see it: answers requests C1-C8 from a sample
// bank, records every request, shows faults on demand, and offers a small control interface.
//
// Protocol side (what the console and the CGI programs call), on path "/" unless noted:
//   C1 GET  ?mod=ident&uid=U                 envelope(U): {"nama_tuk","tuk_key","cli_platform"}
//   C2 POST ?mod=save&param=T&token=K&uid=U  body load=HEX   plain "ok"; K = sha1(U+T+payload).
//           The key-form payload becomes the participant's auto-saved exam (offered at login).
//   C3 GET  ?mod=login&idx=L&kvalid=V&uid=U  envelope(U): "nodata" (unknown login or wrong code),
//           the participant's status word ("unfin"), "nopaper" (no subject), or the participant
//           JSON {id_login, nama, id_peserta, id_pusat, stt_ujian, mpel, [autosave]}.
//   C4 GET  ?mod=exam&idx=L&mdx=S&uid=U      envelope(U): "REG-"+ticket ("nodata", "noaccess").
//           One open ticket per participant and subject, reused until its result is posted.
//   C5 GET  ?mod=exam&param=T&token=K&uid=U  envelope(U): the question set with prefix.tiket = T,
//           or "noaccess" (unknown ticket or K != sha1(U+T)), "invbank" (no such subject),
//           "corpbank" (the subject's file does not parse).
//   C6 POST ?mod=save&idx=C&param=T&token=K&res=R&uid=U  body load=HEX   plain "ok";
//           K = sha1(U+T+payload+R). Closes the ticket, drops its auto-save, marks the subject done.
//   C7 GET  ?mod=autosv&param=T&idx=I&uid=U  plain: sha1(sha256(sha1(T+I+key)+key)+U), or
//           "nodata" when no auto-saved exam has ticket T.
//   C8 GET  ?mod=resource&fdx=FOLDER&mdx=FILE, or /resources/FOLDER/FILE: the media file's bytes.
// Saves refused are answered with status 200 and a word that is not "ok": "invtoken" (token
// mismatch), "invticket" (ticket never issued), "invload" (load is not hex of JSON). A request
// without uid (C1-C7) gets 400; a save sent with GET, or another request with POST, gets 405.
//
// Control side (never used by the real protocol), on the same port:
//   GET  /_sim/record  JSON array, one object per protocol request in arrival order: seq, method,
//        target, req (C1..C8 or "unknown"), mod, query (decoded fields), body, form (decoded body
//        fields), userAgent, uid, fault (kind or null), status, reply (the text before sealing;
//        for C8 replyBytes). Saves add payloadText, payload (parsed, or null), ticketKnown,
//        tokenExpected, tokenOk; C6 adds res, resExpected, resOk; C5 adds tokenExpected, tokenOk.
//   GET  /_sim/faults  the faults still pending.
//   POST /_sim/fault?mod=M&kind=K[&code=N][&ms=N][&word=W][&count=N]  queue a fault for M (a mod
//        value, C1..C8 or *): kind status (reply `code`, default 503), badenvelope (sealed under a
//        key that is not the uid), delay (`ms`, then the normal reply), word (reply text `word`,
//        sealed where the reply is an envelope), empty (200 and no body), drop (close without
//        reply). count = requests hit (default 1, 0 = until reset). Faults other than delay and
//        badenvelope replace the server's work: nothing is issued or stored.
//   POST /_sim/reset   forget the record, the faults, issued tickets, saves and results.
// Control requests are not recorded. The record keeps the newest 10000 requests (seq goes on).
#pragma once

#include "tools/sitesim/bank.h"
#include "tools/sitesim/faults.h"
#include "tools/sitesim/query.h"

#include <boost/json/object.hpp>

#include <deque>

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace sitesim {

struct Call;  // one protocol request while it is served (simulator.cpp)

struct HttpRequest {
  std::string method;
  std::string target;
  std::string body;
  std::string userAgent;
};

struct HttpReply {
  int status = 200;
  std::string contentType = "text/plain";
  std::string body;
  int delayMs = 0;    // the server waits this long before it answers
  bool drop = false;  // the server closes the connection instead of answering
};

class Simulator {
 public:
  static constexpr std::size_t kRecordLimit = 10000;

  explicit Simulator(Bank bank);

  // Thread-safe: one request, protocol or control.
  HttpReply handle(const HttpRequest& request);

  void addFault(const Fault& fault);
  // Called with one line per protocol request when set (the demo's request log).
  void setLog(std::function<void(const std::string&)> log) { m_log = std::move(log); }

  const Bank& bank() const { return m_bank; }

 private:
  struct Ticket {
    std::string login;
    std::string subject;
  };

  void resetState();
  HttpReply control(const std::string& method, const std::string& path, const std::string& query);
  HttpReply protocol(const HttpRequest& request, const std::string& path, const std::string& query);
  void serve(Call& call);
  void ident(Call& call);
  void login(Call& call);
  void registerExam(Call& call);
  void questionSet(Call& call);
  void save(Call& call, bool final);
  void autosave(Call& call);
  void resource(Call& call);

  std::string ticketFor(const std::string& login, const std::string& subject);
  boost::json::object autosavedSet(const Autosave& saved) const;

  std::mutex m_mutex;
  Bank m_bank;
  FaultTable m_faults;
  std::deque<boost::json::object> m_record;  // the newest kRecordLimit requests
  std::size_t m_seq = 0;
  std::map<std::string, Ticket> m_tickets;              // every ticket issued or seeded
  std::map<std::pair<std::string, std::string>, std::string> m_openTickets;  // (login, subject)
  std::map<std::string, Autosave> m_autosaves;          // login -> auto-saved exam
  std::set<std::pair<std::string, std::string>> m_done;  // (login, subject) with a posted result
  int m_serial = 0;
  std::function<void(const std::string&)> m_log;
};

}  // namespace sitesim
