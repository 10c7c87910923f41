// The question set of a running exam: head values, answer marks, the browser's copy (clearSoal)
// and the save payload (ssdGetLoad), plus the two text forms its JSON is written in.
#pragma once

#include <boost/json/value.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// The browser's copy of a question set given as JSON text, in the multi-line form: head values
// only the server needs and the ids and content hashes of answerable questions are taken out.
// Empty text and one log line when the text is not a question set.
std::string clearSoal(std::string_view soalText);
// The same for a question set already parsed; the question set itself is left as it is.
std::string clearParsedSoal(const boost::json::value& soal);

// Head values (members of `prefix`). A text that is a whole number reads as that number.
// Every failure (no question set, missing member, other kind) logs one line and gives -1 / "".
std::int32_t ssdGetHead(const boost::json::value& soal, std::string_view name);
std::int64_t ssdGetHead64(const boost::json::value& soal, std::string_view name);
std::string ssdGetHeadStr(const boost::json::value& soal, std::string_view name);

// Replace or add a head value as an integer, keeping the member's place. Failures are logged.
void ssdSetHead(boost::json::value& soal, std::string_view name, std::int32_t value);
void ssdSetHead64(boost::json::value& soal, std::string_view name, std::int64_t value);

// Marks the option `optionKey` (A-Z folded to lower case) of question `questionKey` as chosen
// and every other option as not chosen; questions whose `opt.sdx` is not 0 stay as they are.
// False (and nothing changed) when the question is not in `infix`, or on a logged failure.
bool ssdSetHit(boost::json::value& soal, std::string_view questionKey, std::string_view optionKey);

// Reads one head value as text for the payload's `prefix`; the console passes its own reader.
using HeadTextReader = std::function<std::string(const boost::json::value& soal, std::string_view name)>;

// The save payload in the one-line form: `prefix` with stt, fin, hop and waktu, then one
// member per question holding `hit`: the chosen option's id (idForm) or the number in its key.
// Throws on a missing or unreadable head value, a question without `opt.sdx` or, in the id
// form, a reported option without a usable `id`: the caller decides what a failed save means.
std::string ssdGetLoad(const boost::json::value& soal, bool idForm, const HeadTextReader& readHead = {});

// The session holds its question set as an optional value: these forward to the routines above,
// and an absent question set fails like any other (log line and error value).
std::int32_t ssdGetHead(const std::optional<boost::json::value>& soal, std::string_view name);
std::int64_t ssdGetHead64(const std::optional<boost::json::value>& soal, std::string_view name);
std::string ssdGetHeadStr(const std::optional<boost::json::value>& soal, std::string_view name);
void ssdSetHead(std::optional<boost::json::value>& soal, std::string_view name, std::int32_t value);
void ssdSetHead64(std::optional<boost::json::value>& soal, std::string_view name, std::int64_t value);
bool ssdSetHit(std::optional<boost::json::value>& soal, std::string_view questionKey, std::string_view optionKey);
std::string ssdGetLoad(const std::optional<boost::json::value>& soal, bool idForm, const HeadTextReader& readHead = {});

// One-line form: `{ "a" : 1, "b" : [1, 2] }`, `{}` for an empty object.
std::string getJsonOneLine(const boost::json::value& value);

// Multi-line form: one member per line, CR LF, two blanks of indent per level, `"a" : 1`.
std::string getJsonMultiLine(const boost::json::value& value);

// Tells the multi-line writer to leave out the member `key` of the object reached from the top by
// the keys in `path` (empty for the top's own members). Members of objects inside arrays are
// always written. An object whose members are all left out is written as `{}`.
using MemberFilter = std::function<bool(const std::vector<std::string_view>& path, std::string_view key)>;
std::string getJsonMultiLine(const boost::json::value& value, const MemberFilter& skip);

}  // namespace common
