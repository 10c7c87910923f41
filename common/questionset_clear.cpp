// clearSoal: the browser's copy of a question set, without what only the server may know
// (the ticket and scoring heads, and for answerable questions the option ids and content hashes).
#include "common/questionset.h"

#include "common/encode.h"
#include "common/log.h"
#include "common/questionset_read.h"

#include <array>
#include <exception>
#include <stdexcept>

namespace common {
namespace {

namespace qs = questionset;

constexpr std::array<std::string_view, 9> kServerOnlyHeads{"bankdir", "ver", "tiket", "j_ujian", "stt",
                                                           "hop",     "rot", "fin",   "lulus"};
constexpr std::array<std::string_view, 4> kServerOnlyOpt{"mplprop", "c", "path", "jenis"};

// stable_erase: a plain erase moves the last member into the hole and breaks document order.
void removeMembers(boost::json::object& object, const auto& names) {
  for (const auto name : names) object.stable_erase(name);
}

// The option's own `id`, and the `hash` of each of its non-empty content objects.
void stripOption(boost::json::object& option) {
  option.stable_erase("id");
  for (auto& content : option) {
    auto* contentObject = content.value().if_object();
    if (contentObject && !contentObject->empty()) contentObject->stable_erase("hash");
  }
}

void stripQuestion(boost::json::object& question, std::string_view questionKey) {
  const std::string where = "question \"" + std::string(questionKey) + "\"";
  auto* opt = question.if_contains("opt");
  if (!opt) throw std::runtime_error(where + " has no \"opt\"");
  removeMembers(qs::asObject(*opt, where + " opt"), kServerOnlyOpt);
  if (qs::questionSdx(question, questionKey) != 0) return;
  for (auto& entry : question) {
    if (entry.key() == "opt") continue;
    if (auto* option = entry.value().if_object()) stripOption(*option);  // x0 included
  }
}

}  // namespace

std::string clearSoal(std::string_view soalText) {
  try {
    auto document = getSafeJSON(soalText);
    if (!document) throw std::runtime_error("the question set is not JSON");
    return clearParsedSoal(std::move(*document));
  } catch (const std::exception& e) {
    doLog(std::string("clearSoal Exception: ") + e.what());
    return {};
  }
}

std::string clearParsedSoal(boost::json::value document) {
  try {
    removeMembers(qs::section(document, "prefix"), kServerOnlyHeads);
    for (auto& entry : qs::section(document, "infix")) {
      stripQuestion(qs::asObject(entry.value(), "question \"" + std::string(entry.key()) + "\""), entry.key());
    }
    return getJsonMultiLine(document);
  } catch (const std::exception& e) {
    doLog(std::string("clearSoal Exception: ") + e.what());
    return {};
  }
}

}  // namespace common
