// The archive's index text: lines "name=offset,length" matched by name without regard to case.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace jtresdata {

// Where an entry lies, counted from the start of the entry area.
struct EntryPlace {
  std::int64_t offset = 0;
  std::int64_t length = 0;
};

// The value (after the first "=") of the first line whose name equals `name` in any ASCII case.
// Lines end at CR LF, a lone CR or a lone LF; a line without "=" matches nothing.
std::optional<std::string_view> findIndexValue(std::string_view indexText, std::string_view name);

// "offset,length" split at the first comma, both plain decimal within the signed 32-bit range.
// Nullopt for anything else (no comma, a sign, a blank, another character, too large).
std::optional<EntryPlace> parseEntryPlace(std::string_view value);

}  // namespace jtresdata
