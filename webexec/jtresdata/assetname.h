// Which archive entry a request names (the query field `fdx`) and the content type it is served as.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jtresdata {

// The page served when a request names no asset.
inline constexpr std::string_view kIndexPage = "index.html";

// The archive name for the decoded `fdx` value (nullopt: the query has no `fdx`): lower-cased
// in A-Z with every leading "/" removed, or "index.html" when there is no `fdx` or nothing remains.
std::string assetName(const std::optional<std::string>& fdx);

// Content-Type by the extension of a lower-cased name; no extension gives "text/html".
std::string_view contentTypeFor(std::string_view name);

}  // namespace jtresdata
