// clearSoal: the browser's copy of a question set, without what only the server may know
// (the ticket and scoring heads, and for answerable questions the option ids and content hashes).
// The copy is written straight from the stored question set, leaving those members out, so the
// question set (often a few hundred kilobytes) is never duplicated.
#include "common/questionset.h"

#include "common/encode.h"
#include "common/log.h"
#include "common/questionset_read.h"

#include <algorithm>
#include <array>
#include <exception>
#include <set>
#include <stdexcept>

namespace common {
namespace {

namespace qs = questionset;

constexpr std::array<std::string_view, 9> kServerOnlyHeads{"bankdir", "ver", "tiket", "j_ujian", "stt",
                                                           "hop",     "rot", "fin",   "lulus"};
constexpr std::array<std::string_view, 4> kServerOnlyOpt{"mplprop", "c", "path", "jenis"};

bool isOneOf(std::string_view key, const auto& names) {
  return std::find(names.begin(), names.end(), key) != names.end();
}

// The checks that make a text a question set, in the order the copy's rules need them; returns
// the keys of the answerable questions (`opt.sdx` 0), whose options lose their ids and hashes.
std::set<std::string_view> answerableQuestions(const boost::json::value& document) {
  qs::section(document, "prefix");
  std::set<std::string_view> answerable;
  for (const auto& entry : qs::section(document, "infix")) {
    const std::string where = "question \"" + std::string(entry.key()) + "\"";
    const auto& question = qs::asObject(entry.value(), where);
    const auto* opt = question.if_contains("opt");
    if (!opt) throw std::runtime_error(where + " has no \"opt\"");
    qs::asObject(*opt, where + " opt");
    if (qs::questionSdx(question, entry.key()) == 0) answerable.insert(entry.key());
  }
  return answerable;
}

// Left out: server-only heads; server-only members of every `opt`; in answerable questions each
// option's own `id` (x0 included) and the `hash` of each of its content objects.
bool serverOnly(const std::set<std::string_view>& answerable, const std::vector<std::string_view>& path,
                std::string_view key) {
  if (path.size() == 1) return path[0] == "prefix" && isOneOf(key, kServerOnlyHeads);
  if (path.size() < 3 || path.size() > 4 || path[0] != "infix") return false;
  if (path[2] == "opt") return path.size() == 3 && isOneOf(key, kServerOnlyOpt);
  if (!answerable.contains(path[1])) return false;
  return path.size() == 3 ? key == "id" : key == "hash";
}

}  // namespace

std::string clearSoal(std::string_view soalText) {
  try {
    auto document = getSafeJSON(soalText);
    if (!document) throw std::runtime_error("the question set is not JSON");
    return clearParsedSoal(*document);
  } catch (const std::exception& e) {
    doLog(std::string("clearSoal Exception: ") + e.what());
    return {};
  }
}

std::string clearParsedSoal(const boost::json::value& document) {
  try {
    const std::set<std::string_view> answerable = answerableQuestions(document);
    return getJsonMultiLine(document, [&answerable](const std::vector<std::string_view>& path, std::string_view key) {
      return serverOnly(answerable, path, key);
    });
  } catch (const std::exception& e) {
    doLog(std::string("clearSoal Exception: ") + e.what());
    return {};
  }
}

}  // namespace common
