// Decoding of query strings and form bodies (percent escapes, "+" as a blank), kept in order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sitesim {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The fields of "a=1&b=x+y"; none when the text has a malformed escape.
std::optional<Fields> parseQuery(std::string_view text);

// The value of the first field named `name` (exact), or none.
std::optional<std::string> field(const Fields& fields, std::string_view name);

}  // namespace sitesim
