// Request handling of the site exam server simulator: routing, the C1-C8 answers from the bank,
// faults, the record and the control paths.
#include "tools/sitesim/simulator.h"

#include "common/file.h"

#include "common/digest.h"
#include "common/envelope.h"
#include "tools/sitesim/results.h"

#include <boost/json.hpp>
#include <boost/url/parse.hpp>


namespace sitesim {
namespace json = boost::json;

// One protocol request as it is worked out: the routing that classify fills in, the reply text and
// status that the handlers set, and `entry`, the record line that finish stores. req stays
// "unknown" in the record when the target routes nowhere.
struct Call {
  std::string req = "unknown";
  std::string mod;
  Fields query;
  Fields form;
  std::string uid;
  std::string folder;  // C8: bank folder and file name
  std::string file;
  bool envelope = false;  // the reply text goes out sealed under the uid
  bool post = false;      // the request kind that must come as POST
  int status = 200;
  std::string text;
  std::string contentType = "text/plain";
  json::object entry;

  // An absent field and an empty one both give "", so handlers cannot tell them apart: a missing
  // uid and uid= are refused alike.
  std::string get(std::string_view name) const { return field(query, name).value_or(std::string()); }
};

namespace {

// Keeps the first value of a repeated key, matching what field() returns, so the record shows the
// value the handlers used.
json::object fieldsObject(const Fields& fields) {
  json::object obj;
  for (const auto& [key, value] : fields) {
    if (!obj.contains(key)) obj[key] = value;
  }
  return obj;
}

// A whole-number head value of a payload; 0 when missing or of another kind.
std::int64_t headNumber(const json::object& head, std::string_view name) {
  // Same rule as the results helper: anything that is not an exact whole number reads as 0.
  const json::value* v = head.if_contains(name);
  if (!v) return 0;
  boost::system::error_code ec;
  std::int64_t n = v->to_number<std::int64_t>(ec);
  return ec ? 0 : n;
}

HttpReply jsonReply(const json::value& value, int status = 200) {
  HttpReply reply;
  reply.status = status;
  reply.contentType = "application/json";
  reply.body = json::serialize(value);
  return reply;
}

HttpReply textReply(int status, std::string body) {
  HttpReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

// Which request a protocol target is; false when it is none of C1-C8.
bool classify(const boost::urls::url_view& url, Call& c);

}  // namespace

// resetState runs here too, so the bank's saved exams and their tickets are live before the first
// request.
Simulator::Simulator(Bank bank) : m_bank(std::move(bank)) { resetState(); }

// Takes the same mutex as handle, so faults can be queued while connections are served.
void Simulator::addFault(const Fault& fault) {
  std::lock_guard lock(m_mutex);
  m_faults.add(fault);
}

// Takes no lock itself; it runs from the constructor or from control under handle's lock. Every
// bank autosave becomes a known, open ticket, so C5 and C6 accept it and ticketFor hands it out
// again rather than minting a new one. The serial restarts, so tickets minted after a reset repeat
// earlier ones.
void Simulator::resetState() {
  m_faults.clear();
  m_record.clear();
  m_seq = 0;
  m_tickets.clear();
  m_openTickets.clear();
  m_autosaves.clear();
  m_done.clear();
  m_serial = 0;
  for (const auto& p : m_bank.participants) {
    if (!p.autosave) continue;
    m_autosaves[p.login] = *p.autosave;
    m_tickets[p.autosave->ticket] = {p.login, p.autosave->subject};
    m_openTickets[{p.login, p.autosave->subject}] = p.autosave->ticket;
  }
}

// One mutex serialises every request, so handlers and the record never race. A Delay fault's sleep
// happens in the server after this returns, so it holds no lock. Example: "/?mod=ident&uid=u"
// splits into path "/" and query "mod=ident&uid=u".
HttpReply Simulator::handle(const HttpRequest& request) {
  std::lock_guard lock(m_mutex);
  auto qpos = request.target.find('?');
  std::string path = request.target.substr(0, qpos);
  std::string query = qpos == std::string::npos ? std::string() : request.target.substr(qpos + 1);
  if (path.rfind("/_sim/", 0) == 0) return control(request.method, path, query);
  return protocol(request, path, query);
}

// A known path with the wrong method also gets 404. Reset clears the faults and the record as well
// as the exam state.
HttpReply Simulator::control(const std::string& method, const std::string& path, const std::string& query) {
  if (path == "/_sim/record" && method == "GET") return jsonReply(json::array(m_record.begin(), m_record.end()));
  if (path == "/_sim/faults" && method == "GET") return jsonReply(m_faults.describe());
  if (path == "/_sim/reset" && method == "POST") {
    resetState();
    return jsonReply(json::object{{"ok", true}});
  }
  if (path == "/_sim/fault" && method == "POST") {
    Fault fault;
    std::string error;
    if (!parseFault(query, fault, error)) return jsonReply(json::object{{"error", error}}, 400);
    m_faults.add(fault);
    return jsonReply(json::object{{"faults", m_faults.describe()}});
  }
  return jsonReply(json::object{{"error", "no such control path"}}, 404);
}

namespace {

// Only "/" (or an empty path) routes on mod; any other path outside /resources/ gives 404. The
// first segment is "resources", so exactly three segments are needed: "/resources/a/b.png" is C8
// while "/resources/a" and "/resources/a/b/c" are not found. exam with a param field is C5,
// otherwise C4; save with res or idx is C6, otherwise C2; an unknown mod is not found.
bool classify(const boost::urls::url_view& url, Call& c) {
  std::string path = url.path();
  if (path.rfind("/resources/", 0) == 0) {
    // The lunmar form: exactly /resources/FOLDER/FILE.
    std::vector<std::string> parts;
    for (auto seg : url.segments()) parts.push_back(seg);
    if (parts.size() != 3 || parts[1].empty() || parts[2].empty()) return false;
    c.req = "C8";
    c.mod = "resource";
    c.folder = parts[1];
    c.file = parts[2];
    return true;
  }
  if (path != "/" && !path.empty()) return false;
  c.mod = field(c.query, "mod").value_or(std::string());
  bool has = false;
  auto present = [&](std::string_view name) { return field(c.query, name).has_value(); };
  if (c.mod == "ident") {
    c.req = "C1";
    has = c.envelope = true;
  } else if (c.mod == "login") {
    c.req = "C3";
    has = c.envelope = true;
  } else if (c.mod == "exam") {
    c.req = present("param") ? "C5" : "C4";
    has = c.envelope = true;
  } else if (c.mod == "save") {
    c.req = present("res") || present("idx") ? "C6" : "C2";
    has = c.post = true;
  } else if (c.mod == "autosv") {
    c.req = "C7";
    has = true;
  } else if (c.mod == "resource") {
    c.req = "C8";
    c.folder = field(c.query, "fdx").value_or(std::string());
    c.file = field(c.query, "mdx").value_or(std::string());
    has = true;
  }
  return has;
}

}  // namespace

// seq rises on every protocol request, refused ones included, so gaps never appear in the record.
HttpReply Simulator::protocol(const HttpRequest& request, const std::string& path, const std::string& query) {
  Call c;
  json::object& e = c.entry;
  e["seq"] = ++m_seq;
  e["method"] = request.method;
  e["target"] = request.target;
  e["userAgent"] = request.userAgent;
  e["fault"] = nullptr;

  // A dropped connection is recorded with status 0 so it cannot be mistaken for a reply; the log
  // line still shows the unused status.
  auto finish = [&](HttpReply reply) {
    e["req"] = c.req;
    e["mod"] = c.mod;
    e["status"] = reply.drop ? 0 : reply.status;
    if (m_log) m_log(c.req + " " + request.method + " " + request.target + " -> " + std::to_string(reply.status));
    m_record.push_back(std::move(e));
    if (m_record.size() > kRecordLimit) m_record.pop_front();  // a long demo run stays small
    return reply;
  };

  auto parsedQuery = parseQuery(query);
  const std::string origin = path.empty() ? std::string("/") : path;  // the view refers to it
  auto url = boost::urls::parse_origin_form(origin);
  if (!parsedQuery || !url) {
    e["query"] = json::object();
    e["body"] = request.body;
    return finish(textReply(400, "bad request target"));
  }
  c.query = std::move(*parsedQuery);
  e["query"] = fieldsObject(c.query);
  e["body"] = request.body;
  if (!classify(*url, c)) return finish(textReply(404, "not found"));
  // The body is read as a form only for POST, and a body that fails to parse is ignored rather
  // than refused.
  if (auto form = parseQuery(request.body); form && request.method == "POST") {
    c.form = std::move(*form);
    e["form"] = fieldsObject(c.form);
  }
  c.uid = c.get("uid");
  e["uid"] = c.uid;
  // C2 and C6 must be POST and every other kind GET. This check and the uid check come before a
  // fault is taken, so a refused request never uses one up.
  if (request.method != (c.post ? "POST" : "GET")) return finish(textReply(405, "method not allowed"));
  if (c.req != "C8" && c.uid.empty()) return finish(textReply(400, "uid missing"));

  // A matched fault is used up whatever it does, a Delay included.
  std::optional<Fault> fault = m_faults.take(c.mod, c.req);
  if (fault) e["fault"] = faultKindName(fault->kind);
  HttpReply reply;
  if (fault && fault->kind == FaultKind::Drop) {
    reply.drop = true;
    return finish(reply);
  }
  // Status, Empty, Drop and Word faults skip serve, so nothing changes: no ticket is minted, no
  // save is kept and no subject is marked done.
  if (fault && fault->kind == FaultKind::Status) return finish(textReply(fault->code, "simulated failure"));
  if (fault && fault->kind == FaultKind::Empty) {
    e["reply"] = "";
    return finish(textReply(200, ""));
  }
  // The word goes out with status 200 and, for the enveloped kinds, is still sealed under the uid,
  // so clients see a well-formed reply with an unexpected text.
  if (fault && fault->kind == FaultKind::Word) {
    c.text = fault->word;
    if (c.req == "C8") c.contentType = "application/octet-stream";
  } else {
    if (fault && fault->kind == FaultKind::Delay) reply.delayMs = fault->ms;
    serve(c);
  }

  reply.status = c.status;
  reply.contentType = c.contentType;
  // A served media file is recorded by size only; a C8 404 records its text.
  if (c.req == "C8" && c.status == 200) e["replyBytes"] = c.text.size();
  else e["reply"] = c.text;
  bool badEnvelope = fault && fault->kind == FaultKind::BadEnvelope;
  // Only 200 replies are sealed, so a refusal such as 404 goes out plain. With BadEnvelope, C1 is
  // sealed under uid plus "#", while C2, which is normally plain, is sealed under the real uid.
  if (c.status == 200 && (c.envelope || badEnvelope)) {
    // A bad envelope is sealed under another key, or sealed at all where the reply is plain.
    std::string key = c.envelope && badEnvelope ? c.uid + "#" : c.uid;
    common::getStrTranscode(c.text, key, true, reply.body);
  } else {
    reply.body = std::move(c.text);
  }
  return finish(reply);
}

// classify yields only C1 to C8, so whatever reaches the last line is C8.
void Simulator::serve(Call& c) {
  if (c.req == "C1") return ident(c);
  if (c.req == "C2") return save(c, false);
  if (c.req == "C3") return login(c);
  if (c.req == "C4") return registerExam(c);
  if (c.req == "C5") return questionSet(c);
  if (c.req == "C6") return save(c, true);
  if (c.req == "C7") return autosave(c);
  return resource(c);
}

// The three site values from the bank, after any command-line overrides, as a JSON object.
void Simulator::ident(Call& c) {
  json::object site;
  site["nama_tuk"] = m_bank.site.name;
  site["tuk_key"] = m_bank.site.key;
  site["cli_platform"] = m_bank.site.platform;
  c.text = json::serialize(site);
}

// Refusals are checked in order: an unknown login or wrong code gives "nodata", then a non-empty
// status word is sent as is, then a participant with no subjects gives "nopaper". mpel and
// autosave are JSON texts nested as strings inside the reply. sudah is 1 for a subject finished by
// a final save since the last reset; stt_ujian is 1 while an autosave is held.
void Simulator::login(Call& c) {
  const Participant* p = m_bank.findParticipant(c.get("idx"));
  if (!p || p->code != c.get("kvalid")) {
    c.text = "nodata";
    return;
  }
  if (!p->status.empty()) {
    c.text = p->status;
    return;
  }
  if (p->subjects.empty()) {
    c.text = "nopaper";
    return;
  }
  json::array mpel;
  for (const auto& id : p->subjects) {
    const Subject* s = m_bank.findSubject(id);
    json::object item;
    item["id_mpel"] = id;
    item["nama_mpel"] = s ? s->name : id;
    item["sudah"] = m_done.count({p->login, id}) ? 1 : 0;
    mpel.push_back(std::move(item));
  }
  auto saved = m_autosaves.find(p->login);
  json::object reply;
  reply["id_login"] = p->login;
  reply["nama"] = p->name;
  reply["id_peserta"] = p->id;
  reply["id_pusat"] = p->centre;
  reply["stt_ujian"] = saved == m_autosaves.end() ? 0 : 1;
  reply["mpel"] = json::serialize(mpel);
  if (saved != m_autosaves.end()) reply["autosave"] = json::serialize(autosavedSet(saved->second));
  c.text = json::serialize(reply);
}

// An open ticket is reused until a final save closes it, so registering twice gives the same
// ticket. Example: participant id 7, subject "MAT" and serial 0 give "7/MAT/1". The serial is
// shared by all participants.
std::string Simulator::ticketFor(const std::string& login, const std::string& subject) {
  auto open = m_openTickets.find({login, subject});
  if (open != m_openTickets.end()) return open->second;
  const Participant* p = m_bank.findParticipant(login);
  // A slash in every ticket keeps the clients' URL encoding of it honest.
  std::string ticket = std::to_string(p ? p->id : 0) + "/" + subject + "/" + std::to_string(++m_serial);
  m_tickets[ticket] = {login, subject};
  m_openTickets[{login, subject}] = ticket;
  return ticket;
}

// The subject must be one of the participant's own; the code is not checked here.
void Simulator::registerExam(Call& c) {
  const Participant* p = m_bank.findParticipant(c.get("idx"));
  if (!p) {
    c.text = "nodata";
    return;
  }
  std::string subject = c.get("mdx");
  if (std::find(p->subjects.begin(), p->subjects.end(), subject) == p->subjects.end()) {
    c.text = "noaccess";
    return;
  }
  c.text = "REG-" + ticketFor(p->login, subject);
}

// The token must be the SHA-1 of uid then ticket. The expected token and the checks are recorded
// before the refusal, so the record shows why a request got "noaccess". The set is copied, so
// writing tiket leaves the bank unchanged.
void Simulator::questionSet(Call& c) {
  std::string ticket = c.get("param");
  std::string expected = tokenOf({c.uid, ticket});
  c.entry["tokenExpected"] = expected;
  c.entry["tokenOk"] = expected == c.get("token");
  auto known = m_tickets.find(ticket);
  c.entry["ticketKnown"] = known != m_tickets.end();
  if (known == m_tickets.end() || expected != c.get("token")) {
    c.text = "noaccess";
    return;
  }
  const Subject* s = m_bank.findSubject(known->second.subject);
  if (!s) {
    c.text = "invbank";
    return;
  }
  if (!s->questionSet) {
    c.text = "corpbank";
    return;
  }
  json::object set = *s->questionSet;
  if (auto* prefix = set.if_contains("prefix"); prefix && prefix->is_object()) prefix->as_object()["tiket"] = ticket;
  c.text = json::serialize(set);
}

// With no subject or no question set, it starts from an empty prefix and infix. In each question
// with a saved answer, the saved option gets hit 1 and every other option 0; questions with no
// saved answer are left as in the bank.
json::object Simulator::autosavedSet(const Autosave& saved) const {
  const Subject* s = m_bank.findSubject(saved.subject);
  json::object set = s && s->questionSet ? *s->questionSet : json::object{{"prefix", json::object()}, {"infix", json::object()}};
  json::object& prefix = set["prefix"].as_object();
  prefix["tiket"] = saved.ticket;
  prefix["waktu"] = saved.waktu;
  prefix["hop"] = saved.hop;
  if (auto* infix = set.if_contains("infix"); infix && infix->is_object()) {
    for (auto& [qkey, question] : infix->as_object()) {
      auto answer = saved.answers.find(std::string(qkey));
      if (answer == saved.answers.end() || !question.is_object()) continue;
      for (auto& [okey, option] : question.as_object()) {
        if (okey == "opt" || okey == "x0" || !option.is_object()) continue;
        option.as_object()["hit"] = okey == answer->second ? 1 : 0;
      }
    }
  }
  return set;
}

// Bad hex sets ec as a parse failure would, so both record a null payload and reply "invload". The
// C2 token covers uid, ticket and payload text; the C6 token adds res. Checks run token, then
// ticket, then payload, and the counts are recorded even when the save is refused.
void Simulator::save(Call& c, bool final) {
  std::string ticket = c.get("param");
  std::string load = field(c.form, "load").value_or(std::string());
  std::optional<std::string> payload = decodeHex(load);
  std::string payloadText = payload.value_or(std::string());
  boost::system::error_code ec;
  json::value parsed = payload ? json::parse(payloadText, ec) : json::value();
  if (!payload) ec = make_error_code(boost::system::errc::invalid_argument);
  c.entry["payloadText"] = payloadText;
  c.entry["payload"] = ec ? json::value(nullptr) : parsed;

  std::string res = c.get("res");
  std::string expected = final ? tokenOf({c.uid, ticket, payloadText, res}) : tokenOf({c.uid, ticket, payloadText});
  bool tokenOk = expected == c.get("token");
  c.entry["tokenExpected"] = expected;
  c.entry["tokenOk"] = tokenOk;
  auto known = m_tickets.find(ticket);
  c.entry["ticketKnown"] = known != m_tickets.end();
  const Subject* subject = known == m_tickets.end() ? nullptr : m_bank.findSubject(known->second.subject);
  if (final) {
    c.entry["res"] = res;
    std::string counts = subject && subject->questionSet && !ec ? expectedCounts(*subject->questionSet, parsed) : "";
    c.entry["resExpected"] = counts;
    c.entry["resOk"] = !counts.empty() && counts == res;
  }

  if (!tokenOk) {
    c.text = "invtoken";
    return;
  }
  if (known == m_tickets.end()) {
    c.text = "invticket";
    return;
  }
  if (ec || !parsed.is_object()) {
    c.text = "invload";
    return;
  }
  const Ticket t = known->second;
  c.text = "ok";
  // A final save closes the ticket so the next registration mints a new one, drops the autosave
  // only when it belongs to this ticket and marks the subject done.
  if (final) {
    m_openTickets.erase({t.login, t.subject});
    auto saved = m_autosaves.find(t.login);
    if (saved != m_autosaves.end() && saved->second.ticket == ticket) m_autosaves.erase(saved);
    m_done.insert({t.login, t.subject});
    return;
  }
  // The console's auto-save of an idle exam: the server keeps it for the participant's next login.
  Autosave saved;
  saved.subject = t.subject;
  saved.ticket = ticket;
  const json::object& body = parsed.as_object();
  if (const json::value* prefix = body.if_contains("prefix"); prefix && prefix->is_object()) {
    saved.waktu = headNumber(prefix->as_object(), "waktu");
    saved.hop = headNumber(prefix->as_object(), "hop");
  }
  if (subject && subject->questionSet) saved.answers = keyFormAnswers(*subject->questionSet, body);
  // One autosave is kept per login, so a later auto-save replaces any earlier one, even for
  // another subject.
  m_autosaves[t.login] = std::move(saved);
}

// The ticket only has to be held by some autosave, whichever login owns it, and idx only has to be
// non-empty. The reply chains three digests: SHA-1 of ticket, idx and the site key, then SHA-256
// of that and the key, then SHA-1 of that and the uid.
void Simulator::autosave(Call& c) {
  std::string ticket = c.get("param");
  std::string idx = c.get("idx");
  bool held = false;
  for (const auto& [login, saved] : m_autosaves) held = held || saved.ticket == ticket;
  if (!held || idx.empty()) {
    c.text = "nodata";
    return;
  }
  const std::string& key = m_bank.site.key;
  std::string csum = common::getHash(common::kSha1, ticket + idx + key, false);
  std::string pair = common::getHash(common::kSha256, csum + key, false);
  c.text = common::getHash(common::kSha1, pair + c.uid, false);
}

// Names that are not plain, missing files and read failures all give the same 404, which protocol
// leaves unsealed.
void Simulator::resource(Call& c) {
  auto path = m_bank.mediaFile(c.folder, c.file);
  if (!path || !common::readWholeFile(path->string(), c.text)) {
    c.status = 404;
    c.text = "not found";
    return;
  }
  c.contentType = "application/octet-stream";
}

}  // namespace sitesim
