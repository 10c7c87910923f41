// Checked reads inside a question set: every miss becomes an exception with a readable message.
#include "common/questionset_read.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace common::questionset {
namespace {

// Every checked read reports a miss through this one thrower, so callers need to catch only
// std::exception and log its message.
[[noreturn]] void fail(std::string message) { throw std::runtime_error(std::move(message)); }

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

const boost::json::object& asObject(const boost::json::value& value, std::string_view what) {
  const auto* object = value.if_object();
  if (!object) fail(std::string(what) + " is not an object");
  return *object;
}

// This is the writable twin of the const overload, so a caller such as ssdSetHit can change the
// object in place.
boost::json::object& asObject(boost::json::value& value, std::string_view what) {
  auto* object = value.if_object();
  if (!object) fail(std::string(what) + " is not an object");
  return *object;
}

const boost::json::value& member(const boost::json::object& object, std::string_view name) {
  const auto* found = object.if_contains(name);
  if (!found) fail("member " + quoted(name) + " not found");
  return *found;
}

boost::json::value& member(boost::json::object& object, std::string_view name) {
  auto* found = object.if_contains(name);
  if (!found) fail("member " + quoted(name) + " not found");
  return *found;
}

// The null check comes first so that an absent question set says "no question set" rather than
// "question set is not an object". After that, the document must be an object whose member `name`
// is itself an object, and `name` labels any error.
const boost::json::object& section(const boost::json::value& soal, std::string_view name) {
  if (soal.is_null()) fail("no question set");
  return asObject(member(asObject(soal, "question set"), name), name);
}

boost::json::object& section(boost::json::value& soal, std::string_view name) {
  if (soal.is_null()) fail("no question set");
  return asObject(member(asObject(soal, "question set"), name), name);
}

// Each JSON kind has its own rule. A uint64 above the int64 maximum fails: for example,
// 9223372036854775808 stored as uint64 is out of range.
std::int64_t readInt64(const boost::json::value& value, std::string_view what) {
  switch (value.kind()) {
    case boost::json::kind::int64:
      return value.get_int64();
    case boost::json::kind::uint64:
      if (value.get_uint64() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        fail(quoted(what) + " is out of range");
      }
      return static_cast<std::int64_t>(value.get_uint64());
    case boost::json::kind::double_: {
      const double number = value.get_double();
      // 2^63 is exactly representable; anything at or above it does not fit.
      if (std::trunc(number) != number || number < -9223372036854775808.0 || number >= 9223372036854775808.0) {
        fail(quoted(what) + " is not a whole number");
      }
      return static_cast<std::int64_t>(number);
    }
    // A text counts only when parseWholeNumber gives a value; otherwise the message quotes the
    // text itself.
    case boost::json::kind::string: {
      const auto number = parseWholeNumber(value.get_string());
      if (!number) fail(quoted(what) + ": \"" + std::string(value.get_string()) + "\" is not a valid integer");
      return *number;
    }
    // Null, bool, object and array all fail here. Because fail never returns, the switch needs no
    // return after it.
    default:
      fail(quoted(what) + " is not a number");
  }
}

// The value is read in full as 64 bits and narrowed afterwards: 3000000000 fails as out of range,
// and the text "-5" gives -5.
std::int32_t readInt32(const boost::json::value& value, std::string_view what) {
  const std::int64_t number = readInt64(value, what);
  if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
    fail(quoted(what) + " is out of range");
  }
  return static_cast<std::int32_t>(number);
}

// A missing `opt`, an `opt` that is not an object and a missing `sdx` each get their own message.
// Since `sdx` goes through readInt64, the text "0" and 0.0 both count as 0.
std::int64_t questionSdx(const boost::json::object& question, std::string_view questionKey) {
  const std::string where = "question " + quoted(questionKey);
  const auto* opt = question.if_contains("opt");
  if (!opt) fail(where + " has no \"opt\"");
  const auto* sdx = asObject(*opt, where + " opt").if_contains("sdx");
  if (!sdx) fail(where + " has no \"opt.sdx\"");
  return readInt64(*sdx, "sdx");
}

}  // namespace common::questionset
