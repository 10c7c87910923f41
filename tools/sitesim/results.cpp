// Payload decoding, token digests and the result counts a finished exam must report.
#include "tools/sitesim/results.h"

#include "common/digest.h"

#include <boost/json.hpp>

#include <array>

namespace sitesim {
namespace json = boost::json;

namespace {

// A member as a whole number; `fallback` when missing or not a number.
std::int64_t number(const json::object& obj, std::string_view name, std::int64_t fallback) {
  // to_number fails on strings, booleans, null and on numbers with no exact int64 value, so a
  // count given as "3" or 2.5 takes the fallback.
  const json::value* v = obj.if_contains(name);
  if (!v) return fallback;
  boost::system::error_code ec;
  auto n = v->to_number<std::int64_t>(ec);
  return ec ? fallback : n;
}

// A member that exists but is not an object counts as absent, so callers can treat a malformed set
// as empty.
const json::object* objectMember(const json::object& obj, std::string_view name) {
  const json::value* v = obj.if_contains(name);
  return v && v->is_object() ? &v->as_object() : nullptr;
}

// The payload's `hit` for question key `qkey` (member named without its first character).
std::int64_t reportedHit(const json::object& payload, std::string_view qkey) {
  // For question key "q12" the payload member read is "12". A missing member or a missing hit
  // gives 0, which every caller treats as no answer.
  const json::object* member = objectMember(payload, qkey.empty() ? qkey : qkey.substr(1));
  return member ? number(*member, "hit", 0) : 0;
}

}  // namespace

// Two hex digits make one byte, so "4142" gives "AB". An odd length, or any non-digit pair, gives
// none rather than a partial result.
std::optional<std::string> decodeHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = common::hexDigitValue(hex[i]);
    int lo = common::hexDigitValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

// Parts are joined with no separator, so {"ab","c"} and {"a","bc"} give the same token; the
// caller's order of parts decides the token.
std::string tokenOf(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (auto p : parts) joined.append(p);
  return common::getHash(common::kSha1, joined, false);
}

// Only questions whose opt has sdx equal to 0 and jenis from 1 to 4 are counted, into the row of
// that jenis. In a scored set (prefix.j_ujian non-zero) rows 1 and 2 count a question as answered
// only for hit 1, while the other rows count any hit of 1 or more. Nothing here adds to the third
// column, so each row's third count stays 0. Example: a scored set with two jenis-1 questions hit
// 1 and 2 gives "2,1,0,0,0,0,0,0,0,0,0,0".
std::string expectedCounts(const json::object& questionSet, const json::value& payload) {
  if (!payload.is_object()) return {};
  const json::object* prefix = objectMember(questionSet, "prefix");
  const json::object* infix = objectMember(questionSet, "infix");
  bool scored = prefix && number(*prefix, "j_ujian", 0) != 0;
  std::array<std::array<int, 3>, 4> table{};
  if (infix) {
    for (const auto& [qkey, qvalue] : *infix) {
      if (!qvalue.is_object()) continue;
      const json::object* opt = objectMember(qvalue.as_object(), "opt");
      if (!opt || number(*opt, "sdx", -1) != 0) continue;
      std::int64_t row = number(*opt, "jenis", 0);
      if (row < 1 || row > 4) continue;
      std::int64_t chosen = reportedHit(payload.as_object(), qkey);
      bool good = (row <= 2 && scored) ? chosen == 1 : chosen >= 1;
      ++table[row - 1][good ? 1 : 0];
    }
  }
  std::string res;
  for (const auto& row : table) {
    if (!res.empty()) res += ',';
    res += std::to_string(row[0] + row[1]) + ',' + std::to_string(row[1]) + ',' + std::to_string(row[2]);
  }
  return res;
}

// For each question with a positive hit, picks the first option key whose text after its first
// character is that hit in decimal: hit 2 matches "a2". The keys "opt" and "x0" and non-object
// members are never chosen, and a hit with no such option leaves the question out.
std::map<std::string, std::string> keyFormAnswers(const json::object& questionSet, const json::object& payload) {
  std::map<std::string, std::string> answers;
  const json::object* infix = objectMember(questionSet, "infix");
  if (!infix) return answers;
  for (const auto& [qkey, qvalue] : *infix) {
    if (!qvalue.is_object()) continue;
    std::int64_t hit = reportedHit(payload, qkey);
    if (hit <= 0) continue;
    for (const auto& [okey, ovalue] : qvalue.as_object()) {
      if (okey == "opt" || okey == "x0" || okey.empty() || !ovalue.is_object()) continue;
      if (okey.substr(1) == std::to_string(hit)) {
        answers[std::string(qkey)] = std::string(okey);
        break;
      }
    }
  }
  return answers;
}

}  // namespace sitesim
