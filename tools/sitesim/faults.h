// Faults the simulator is told to show: a queue of one-shot (or counted) misbehaviours, each
// aimed at one request kind, taken in the order they were added.
#pragma once

#include <boost/json/array.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sitesim {

enum class FaultKind {
  Status,       // reply with `code` and a short body
  BadEnvelope,  // the normal reply, sealed under a key that is not the request's uid
  Delay,        // wait `ms`, then reply normally
  Word,         // the reply text replaced by `word` (sealed where the reply is an envelope)
  Empty,        // status 200 with an empty body
  Drop,         // close the connection without any reply
};

struct Fault {
  std::string target = "*";  // a mod value (ident, save, login, exam, autosv, resource), C1..C8, or *
  FaultKind kind = FaultKind::Status;
  int code = 503;
  int ms = 0;
  std::string word;
  int count = 1;  // how many requests it hits; 0 = every one until reset
};

// Parses a fault from a query text such as "mod=C5&kind=word&word=wait&count=2".
// Fields: mod (default *), kind, code, ms, word, count. False with `error` on a bad field.
bool parseFault(std::string_view query, Fault& fault, std::string& error);

std::string_view faultKindName(FaultKind kind);

class FaultTable {
 public:
  void add(const Fault& fault) { m_faults.push_back(fault); }
  void clear() { m_faults.clear(); }
  // The first fault aimed at this request (its mod value or its C-number), used up by one.
  std::optional<Fault> take(std::string_view mod, std::string_view request);
  boost::json::array describe() const;

 private:
  std::vector<Fault> m_faults;
};

}  // namespace sitesim
