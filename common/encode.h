// URL-safe encoding and JSON parsing of texts.
#pragma once

#include <boost/json/storage_ptr.hpp>
#include <boost/json/value.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace common {

// UTF-8 percent-encoding, upper-case hex, space as "+", A-Z a-z 0-9 ! ' ( ) * - . _ ~ kept.
std::string getSafeURI(std::string_view text);

// One JSON value, or none: empty text silently, bad text with two log lines.
std::optional<boost::json::value> getSafeJSON(std::string_view text);
// The same, with the document's memory taken from `storage` (a monotonic resource makes large
// documents that live until the process ends cheap to build and free).
std::optional<boost::json::value> getSafeJSON(std::string_view text, boost::json::storage_ptr storage);

}  // namespace common
