// Loads the sample bank from its JSON files.
#include "tools/sitesim/bank.h"

#include "common/file.h"

#include <boost/json.hpp>


namespace sitesim {
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// Read and parse errors both become `error` naming the file; parse errors come back through `ec`,
// not as exceptions.
bool parseFile(const fs::path& path, json::value& value, std::string& error) {
  std::string text;
  if (!common::readWholeFile(path.string(), text)) {
    error = "cannot read " + path.string();
    return false;
  }
  boost::system::error_code ec;
  value = json::parse(text, ec);
  if (ec) {
    error = path.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// A text member, or `fallback` when it is missing; a member of another kind throws.
std::string text(const json::object& obj, const char* name, const std::string& fallback = {}) {
  // Only a missing member gives the fallback; an empty string member gives an empty string.
  const json::value* v = obj.if_contains(name);
  if (!v) return fallback;
  return std::string(v->as_string());
}

std::int64_t integer(const json::object& obj, const char* name) {
  const json::value* v = obj.if_contains(name);
  if (!v) return 0;
  // Missing gives 0; to_number throws for a non-number or a value that does not convert exactly,
  // such as 2.5.
  return v->to_number<std::int64_t>();
}

// Missing mpel or ticket is empty and then refused below. Every answers value must be a string,
// and any throw here ends the whole bank load.
Autosave readAutosave(const json::object& obj) {
  Autosave a;
  a.subject = text(obj, "mpel");
  a.ticket = text(obj, "ticket");
  a.waktu = integer(obj, "waktu");
  a.hop = integer(obj, "hop");
  if (const json::value* answers = obj.if_contains("answers")) {
    for (const auto& m : answers->as_object()) a.answers[std::string(m.key())] = std::string(m.value().as_string());
  }
  if (a.subject.empty() || a.ticket.empty()) throw std::runtime_error("autosave needs mpel and ticket");
  return a;
}

// A missing centre or id reads as 0. mpel must be an array of strings, and autosave is read only
// when present.
Participant readParticipant(const json::object& obj) {
  Participant p;
  p.login = text(obj, "login");
  p.code = text(obj, "code");
  p.name = text(obj, "name");
  p.centre = integer(obj, "centre");
  p.id = integer(obj, "id");
  p.status = text(obj, "status");
  if (const json::value* mpel = obj.if_contains("mpel")) {
    for (const auto& s : mpel->as_array()) p.subjects.emplace_back(s.as_string());
  }
  if (const json::value* a = obj.if_contains("autosave")) p.autosave = readAutosave(a->as_object());
  // Login is the one required field, since findParticipant looks participants up by it.
  if (p.login.empty()) throw std::runtime_error("participant without login");
  return p;
}

}  // namespace

// A linear search in which the first matching login wins; the pointer stays valid until
// `participants` changes.
const Participant* Bank::findParticipant(const std::string& login) const {
  for (const auto& p : participants) {
    if (p.login == login) return &p;
  }
  return nullptr;
}

// Null when no subject file had this id.
const Subject* Bank::findSubject(const std::string& id) const {
  auto it = subjects.find(id);
  return it == subjects.end() ? nullptr : &it->second;
}

std::optional<fs::path> Bank::mediaFile(const std::string& folder, const std::string& name) const {
  // Each part must be one plain name: no separators, no "." or "..", nothing hidden.
  auto plain = [](const std::string& s) {
    // "..", ".hidden", "a/b", "a\b" and "c:x" are refused and "pola.png" passes, so the path
    // cannot leave the media folder.
    return !s.empty() && s[0] != '.' && s.find_first_of("/\\:") == std::string::npos &&
           s.find('\0') == std::string::npos;
  };
  if (!plain(folder) || !plain(name)) return std::nullopt;
  fs::path path = root / "media" / folder / name;
  std::error_code ec;
  // Only an existing regular file is returned; an error during the check counts as missing instead
  // of throwing.
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  return path;
}

bool loadBank(const fs::path& dir, Bank& bank, std::string& error) {
  // Everything is built in a local Bank and moved into `bank` only at the end, so a failure leaves
  // the caller's bank unchanged.
  Bank loaded;
  loaded.root = dir;
  try {
    json::value site;
    if (!parseFile(dir / "site.json", site, error)) return false;
    // site.json must hold an object; as_object throws otherwise, and the catch below reports it.
    const json::object& s = site.as_object();
    loaded.site = {text(s, "name"), text(s, "key"), text(s, "platform")};

    json::value people;
    if (!parseFile(dir / "participants.json", people, error)) return false;
    // participants.json must hold an array of objects, and one bad participant fails the whole
    // load.
    for (const auto& p : people.as_array()) loaded.participants.push_back(readParticipant(p.as_object()));

    std::error_code ec;
    // Only .json files count, and the id is the file's stem: "mtk2024.json" gives "mtk2024". An
    // error while listing lands in `ec`.
    for (const auto& entry : fs::directory_iterator(dir / "subjects", ec)) {
      if (entry.path().extension() != ".json") continue;
      Subject subject;
      subject.id = entry.path().stem().string();
      subject.name = subject.id;
      json::value set;
      std::string ignored;
      // An unreadable or non-object subject file is still registered under its id, with no
      // question set and its id as its name.
      if (parseFile(entry.path(), set, ignored) && set.is_object()) {
        subject.questionSet = set.as_object();
        if (const json::value* prefix = subject.questionSet->if_contains("prefix")) {
          // nama_mpel names the subject when present; a prefix that is not an object throws and
          // fails the load.
          subject.name = text(prefix->as_object(), "nama_mpel", subject.id);
        }
      }
      loaded.subjects[subject.id] = std::move(subject);
    }
    // The listing error is checked only after the loop, so a subjects folder that cannot be listed
    // fails the load.
    if (ec) {
      error = "cannot list " + (dir / "subjects").string() + ": " + ec.message();
      return false;
    }
  } catch (const std::exception& e) {
    // Any exception from a wrong JSON kind or a missing field becomes `error`, prefixed with the
    // bank folder.
    error = "bank " + dir.string() + ": " + e.what();
    return false;
  }
  bank = std::move(loaded);
  return true;
}

}  // namespace sitesim
