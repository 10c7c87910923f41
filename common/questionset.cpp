// Head values, answer marks and the save payload of a question set held as a JSON document.
#include "common/questionset.h"

#include "common/log.h"
#include "common/questionset_read.h"

#include <boost/json/parse.hpp>

#include <array>
#include <exception>
#include <stdexcept>

namespace common {
namespace qs = questionset;

std::int32_t ssdGetHead(const boost::json::value& soal, std::string_view name) {
  try {
    return qs::readInt32(qs::member(qs::section(soal, "prefix"), name), name);
  } catch (const std::exception& e) {
    doLog(std::string("ssdGetHead Exception: ") + e.what());
    return -1;
  }
}

std::int64_t ssdGetHead64(const boost::json::value& soal, std::string_view name) {
  try {
    return qs::readInt64(qs::member(qs::section(soal, "prefix"), name), name);
  } catch (const std::exception& e) {
    doLog(std::string("ssdGetHead64 Exception: ") + e.what());
    return -1;
  }
}

std::string ssdGetHeadStr(const boost::json::value& soal, std::string_view name) {
  try {
    const auto& value = qs::member(qs::section(soal, "prefix"), name);
    switch (value.kind()) {
      case boost::json::kind::string:
        return std::string(value.get_string());
      case boost::json::kind::int64:
      case boost::json::kind::uint64:
      case boost::json::kind::double_:
      case boost::json::kind::bool_:
        return getJsonOneLine(value);  // a number as its digits, true/false as JSON words
      default:
        throw std::runtime_error("\"" + std::string(name) + "\" has no text form");
    }
  } catch (const std::exception& e) {
    doLog(std::string("ssdGetHeadStr Exception: ") + e.what());
    return {};
  }
}

void ssdSetHead(boost::json::value& soal, std::string_view name, std::int32_t value) {
  try {
    qs::section(soal, "prefix")[name] = value;
  } catch (const std::exception& e) {
    doLog("ssdSetHead(1) Exception setting " + std::string(name) + ": " + e.what());
    try {
      doLog("soal: " + getJsonOneLine(soal));
    } catch (...) {
      // The dump only adds context to the line above; losing it changes nothing.
    }
  }
}

void ssdSetHead64(boost::json::value& soal, std::string_view name, std::int64_t value) {
  try {
    qs::section(soal, "prefix")[name] = value;
  } catch (const std::exception& e) {
    doLog(std::string("ssdSetHead(2) Exception: ") + e.what());
  }
}

namespace {

bool isOptionMember(std::string_view key) { return key != "opt" && key != "x0"; }

std::string lowerAsciiLetters(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

// Only a `hit` that is the number 1 reports an option; 2 counts as answered elsewhere, not here.
bool isChosen(const boost::json::object& option) {
  const auto* hit = option.if_contains("hit");
  if (!hit) return false;
  boost::system::error_code ec;
  const auto number = hit->to_number<std::int64_t>(ec);
  return !ec && number == 1;
}

// One head value of the payload, read back as JSON on its own: "1" becomes 1, text that is not
// a single JSON value (empty, a word, or something that would add members) fails the payload.
boost::json::value headValueAsJson(const std::string& text, std::string_view name) {
  boost::system::error_code ec;
  boost::json::value value = boost::json::parse(text, ec);
  if (ec) throw std::runtime_error("head value \"" + std::string(name) + "\" (\"" + text + "\") is not a JSON value");
  return value;
}

}  // namespace

bool ssdSetHit(boost::json::value& soal, std::string_view questionKey, std::string_view optionKey) {
  try {
    auto& infix = qs::section(soal, "infix");
    auto* found = infix.if_contains(questionKey);
    if (!found) return false;
    auto& question = qs::asObject(*found, "question \"" + std::string(questionKey) + "\"");
    if (qs::questionSdx(question, questionKey) != 0) return true;
    const std::string chosenKey = lowerAsciiLetters(optionKey);
    for (auto& entry : question) {
      if (!isOptionMember(entry.key())) continue;
      auto* option = entry.value().if_object();
      if (!option) continue;  // not an option: nothing to mark
      (*option)["hit"] = entry.key() == chosenKey ? 1 : 0;
    }
    return true;
  } catch (const std::exception& e) {
    doLog(std::string("ssdSetHit Exception: ") + e.what());
    return false;
  }
}

std::string ssdGetLoad(const boost::json::value& soal, bool idForm, const HeadTextReader& readHead) {
  static constexpr std::array<std::string_view, 4> kHeadNames{"stt", "fin", "hop", "waktu"};
  boost::json::object prefix;
  for (const auto name : kHeadNames) {
    const std::string text = readHead ? readHead(soal, name) : ssdGetHeadStr(soal, name);
    prefix[name] = headValueAsJson(text, name);
  }
  std::string payload = "{ \"prefix\" : " + getJsonOneLine(prefix);

  // Written as text rather than built as an object: two question keys that differ only in their
  // first character give two members of the same name, and both must be reported.
  for (const auto& entry : qs::section(soal, "infix")) {
    const std::string_view questionKey = entry.key();
    const auto& question = qs::asObject(entry.value(), "question \"" + std::string(questionKey) + "\"");
    const std::string_view number = questionKey.empty() ? questionKey : questionKey.substr(1);
    std::int64_t hit = 0;
    if (qs::questionSdx(question, questionKey) == 0) {
      for (const auto& optionEntry : question) {
        if (!isOptionMember(optionEntry.key())) continue;
        const auto* option = optionEntry.value().if_object();
        if (!option || !isChosen(*option)) continue;
        if (idForm) {
          hit = qs::readInt64(qs::member(*option, "id"), "id");
        } else {
          const std::string_view optionKey = optionEntry.key();
          hit = parseWholeNumber(optionKey.empty() ? optionKey : optionKey.substr(1)).value_or(0);
        }
        break;
      }
    }
    payload += ", " + getJsonOneLine(boost::json::string(number)) + " : { \"hit\" : " + std::to_string(hit) + " }";
  }
  payload += " }";
  return payload;
}

// --- the session's optional question set ---------------------------------------------------------
// An absent set is handed on as a null value, which every routine reports as "no question set".

namespace {
const boost::json::value kNoQuestionSet;  // both branches stay lvalues: the set is never copied
}  // namespace

std::int32_t ssdGetHead(const std::optional<boost::json::value>& soal, std::string_view name) {
  return ssdGetHead(soal ? *soal : kNoQuestionSet, name);
}

std::int64_t ssdGetHead64(const std::optional<boost::json::value>& soal, std::string_view name) {
  return ssdGetHead64(soal ? *soal : kNoQuestionSet, name);
}

std::string ssdGetHeadStr(const std::optional<boost::json::value>& soal, std::string_view name) {
  return ssdGetHeadStr(soal ? *soal : kNoQuestionSet, name);
}

void ssdSetHead(std::optional<boost::json::value>& soal, std::string_view name, std::int32_t value) {
  boost::json::value none;
  ssdSetHead(soal ? *soal : none, name, value);
}

void ssdSetHead64(std::optional<boost::json::value>& soal, std::string_view name, std::int64_t value) {
  boost::json::value none;
  ssdSetHead64(soal ? *soal : none, name, value);
}

bool ssdSetHit(std::optional<boost::json::value>& soal, std::string_view questionKey, std::string_view optionKey) {
  boost::json::value none;
  return ssdSetHit(soal ? *soal : none, questionKey, optionKey);
}

std::string ssdGetLoad(const std::optional<boost::json::value>& soal, bool idForm, const HeadTextReader& readHead) {
  return ssdGetLoad(soal ? *soal : kNoQuestionSet, idForm, readHead);
}

}  // namespace common
