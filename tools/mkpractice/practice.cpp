// The sanity check of a practice file's question set.
#include "tools/mkpractice/practice.h"

#include <boost/json.hpp>

namespace mkpractice {
namespace json = boost::json;

namespace {

// Accepts signed and unsigned JSON integers only: 60.0 parses as a double and "60" is a string, so
// both fail, and a missing member (null pointer) fails too.
bool isWholeNumber(const json::value* v) { return v && (v->is_int64() || v->is_uint64()); }

}  // namespace

bool checkQuestionSet(std::string_view text, std::string& error) {
  boost::system::error_code ec;
  // Parse errors come back through `ec` rather than as exceptions.
  json::value doc = json::parse(text, ec);
  if (ec) {
    error = "not JSON: " + ec.message();
    return false;
  }
  if (!doc.is_object()) {
    error = "the question set is not a JSON object";
    return false;
  }
  const json::value* prefix = doc.as_object().if_contains("prefix");
  if (!prefix || !prefix->is_object()) {
    error = "no prefix object";
    return false;
  }
  if (!isWholeNumber(prefix->as_object().if_contains("waktu"))) {
    error = "prefix.waktu is not a whole number";
    return false;
  }
  const json::value* infix = doc.as_object().if_contains("infix");
  if (!infix || !infix->is_object()) {
    error = "no infix object";
    return false;
  }
  // Every member of infix counts as a question, whatever its key; the first one without opt.sdx
  // stops the check and is named by its key. An empty infix passes.
  for (const auto& [key, question] : infix->as_object()) {
    const json::value* opt = question.is_object() ? question.as_object().if_contains("opt") : nullptr;
    if (!opt || !opt->is_object() || !isWholeNumber(opt->as_object().if_contains("sdx"))) {
      error = "question " + std::string(key) + " has no opt.sdx";
      return false;
    }
  }
  return true;
}

}  // namespace mkpractice
