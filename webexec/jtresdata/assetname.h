// Which archive entry a request names (the query field `fdx`) and the content type it is served as.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jtresdata {

// The page served when a request names no asset.
inline constexpr std::string_view kIndexPage = "index.html";

// The archive name for a request's query string: the decoded `fdx` value (field name in any
// case, first field wins) lower-cased in A-Z with leading "/" removed, or "index.html" when
// there is no `fdx` or nothing remains. Nullopt when the query cannot be read at all, so the
// request names nothing.
std::optional<std::string> assetNameForQuery(std::string_view queryString);

// The same rule for an already decoded `fdx` value (nullopt: the query has no `fdx`).
std::string assetName(const std::optional<std::string>& fdx);

// Content-Type by the extension of a lower-cased name; no extension gives "text/html".
std::string_view contentTypeFor(std::string_view name);

}  // namespace jtresdata
