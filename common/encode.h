// URL-safe encoding and JSON parsing of texts.
#pragma once

#include <boost/json/value.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace common {

// UTF-8 percent-encoding, upper-case hex, space as "+", A-Z a-z 0-9 ! ' ( ) * - . _ ~ kept.
std::string getSafeURI(std::string_view text);

// One JSON value, or none: empty text silently, bad text with two log lines.
std::optional<boost::json::value> getSafeJSON(std::string_view text);

}  // namespace common
