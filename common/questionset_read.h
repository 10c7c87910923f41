// Checked reads inside a question set, shared by the question-set routines: each throws
// std::runtime_error with a message that names what was missing or of the wrong kind.
#pragma once

#include "common/text.h"

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace common::questionset {

// `value` as an object; `what` names it in the error.
const boost::json::object& asObject(const boost::json::value& value, std::string_view what);
boost::json::object& asObject(boost::json::value& value, std::string_view what);

// The member `name` of `object`; throws when it is missing.
const boost::json::value& member(const boost::json::object& object, std::string_view name);
boost::json::value& member(boost::json::object& object, std::string_view name);

// The question set's `prefix` or `infix` object (a null question set means there is none).
const boost::json::object& section(const boost::json::value& soal, std::string_view name);
boost::json::object& section(boost::json::value& soal, std::string_view name);

// An integer the way the JSON reader converts it: integers, integral doubles and texts that
// are a whole number; anything else, or a number out of range, throws.
std::int64_t readInt64(const boost::json::value& value, std::string_view what);
std::int32_t readInt32(const boost::json::value& value, std::string_view what);

// The question's `opt.sdx`.
std::int64_t questionSdx(const boost::json::object& question, std::string_view questionKey);

}  // namespace common::questionset
