// Parsing and the take-in-order queue of simulated faults.
#include "tools/sitesim/faults.h"

#include "tools/sitesim/query.h"

#include <boost/json.hpp>

#include <charconv>

namespace sitesim {
namespace {

// Accepts only when the whole text is one base-10 int: "12ms", "" and "1e3" fail, while a leading
// minus parses, so each caller's range check is what rejects negatives.
bool toInt(std::string_view text, int& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// Targets a fault may name: the wildcard, the six mod values that classify routes on, and the
// request kinds C1 to C8; anything else is refused when the fault is parsed, so a misspelt target
// cannot sit in the queue matching nothing.
bool knownTarget(std::string_view t) {
  for (std::string_view name : {"*", "ident", "save", "login", "exam", "autosv", "resource", "C1", "C2", "C3",
                                "C4", "C5", "C6", "C7", "C8"}) {
    if (t == name) return true;
  }
  return false;
}

}  // namespace

// Gives the same words that parseFault accepts for kind, so describe output can be posted back as
// a fault query; "?" only for a value outside the enum.
std::string_view faultKindName(FaultKind kind) {
  switch (kind) {
    case FaultKind::Status: return "status";
    case FaultKind::BadEnvelope: return "badenvelope";
    case FaultKind::Delay: return "delay";
    case FaultKind::Word: return "word";
    case FaultKind::Empty: return "empty";
    case FaultKind::Drop: return "drop";
  }
  return "?";
}

// Fills a local Fault and copies it out only on success, so `fault` is untouched on any error.
// Fields may come in any order and a repeated key keeps its last value. A field the kind does not
// use (code with kind=delay) is accepted and kept. Example: "kind=delay&ms=250" gives target "*",
// count 1, ms 250.
bool parseFault(std::string_view query, Fault& fault, std::string& error) {
  std::optional<Fields> parsed = parseQuery(query);
  if (!parsed) {
    error = "bad query";
    return false;
  }
  Fault f;
  bool haveKind = false;
  for (const auto& [key, value] : *parsed) {
    if (key == "mod") {
      if (!knownTarget(value)) {
        error = "unknown mod " + value;
        return false;
      }
      f.target = value;
    } else if (key == "kind") {
      haveKind = true;
      if (value == "status") f.kind = FaultKind::Status;
      else if (value == "badenvelope") f.kind = FaultKind::BadEnvelope;
      else if (value == "delay") f.kind = FaultKind::Delay;
      else if (value == "word") f.kind = FaultKind::Word;
      else if (value == "empty") f.kind = FaultKind::Empty;
      else if (value == "drop") f.kind = FaultKind::Drop;
      else {
        error = "unknown kind " + value;
        return false;
      }
    } else if (key == "code") {
      if (!toInt(value, f.code) || f.code < 100 || f.code > 599) {
        error = "code must be an HTTP status 100..599";
        return false;
      }
    } else if (key == "ms") {
      if (!toInt(value, f.ms) || f.ms < 0 || f.ms > 600000) {
        error = "ms must be 0..600000";
        return false;
      }
    } else if (key == "word") {
      f.word = value;
    } else if (key == "count") {
      if (!toInt(value, f.count) || f.count < 0) {
        error = "count must be 0 (always) or more";
        return false;
      }
    } else {
      error = "unknown field " + key;
      return false;
    }
  }
  if (!haveKind) {
    error = "kind is required";
    return false;
  }
  fault = f;
  return true;
}

// Scans in the order faults were added and returns the first whose target is "*", the mod value or
// the C-number, so "exam" hits both C4 and C5 while "C5" hits only C5. The copy is taken before
// the decrement: with count 2 the first take returns count 2 and leaves 1, and the second returns
// 1 and erases it. A count of 0 is never decremented, so that fault stays until clear().
std::optional<Fault> FaultTable::take(std::string_view mod, std::string_view request) {
  for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
    if (it->target != "*" && it->target != mod && it->target != request) continue;
    Fault hit = *it;
    if (it->count > 0 && --it->count == 0) m_faults.erase(it);
    return hit;
  }
  return std::nullopt;
}

// Lists code, ms and word only for the kinds that use them, so a status fault shows its code but
// never a stray ms.
boost::json::array FaultTable::describe() const {
  boost::json::array list;
  for (const auto& f : m_faults) {
    boost::json::object o;
    o["mod"] = f.target;
    o["kind"] = faultKindName(f.kind);
    if (f.kind == FaultKind::Status) o["code"] = f.code;
    if (f.kind == FaultKind::Delay) o["ms"] = f.ms;
    if (f.kind == FaultKind::Word) o["word"] = f.word;
    o["count"] = f.count;
    list.push_back(std::move(o));
  }
  return list;
}

}  // namespace sitesim
