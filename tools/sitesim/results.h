// Checks on what clients post with a save: the hex payload, the token and the result counts.
#pragma once

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sitesim {

// Bytes of a hexadecimal text (digits of either case); none for an odd length or a non-digit.
std::optional<std::string> decodeHex(std::string_view hex);

// Lower-case hex SHA-1 of the texts joined in order.
std::string tokenOf(std::initializer_list<std::string_view> parts);

// The twelve result counts "total,answered,essay" for rows 1..4 that a client must send with
// the id-form payload `payload` for the question set `questionSet` as it was issued. Empty when
// the payload is not an object.
std::string expectedCounts(const boost::json::object& questionSet, const boost::json::value& payload);

// The chosen option keys of a key-form payload (the console's auto-save): question key ->
// option key, for the questions of `questionSet` whose payload `hit` names an option.
std::map<std::string, std::string> keyFormAnswers(const boost::json::object& questionSet,
                                                  const boost::json::object& payload);

}  // namespace sitesim
