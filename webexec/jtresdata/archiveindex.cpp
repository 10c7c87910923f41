// Index line lookup and entry place parsing.
#include "webexec/jtresdata/archiveindex.h"

#include <limits>

namespace jtresdata {
namespace {

// Folds only A-Z, independent of the C locale.
char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i]))
      return false;
  }
  return true;
}

std::optional<std::int64_t> parseDecimal(std::string_view text) {
  // An empty field, as in ",5", fails here.
  if (text.empty())
    return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked after every digit, so the int64 product never overflows: "2147483648" is rejected,
    // "2147483647" accepted.
    if (value > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<std::string_view> findIndexValue(std::string_view indexText, std::string_view name) {
  std::size_t pos = 0;
  while (pos < indexText.size()) {
    const auto end = indexText.find_first_of("\r\n", pos);
    const auto line = indexText.substr(pos, end == std::string_view::npos ? end : end - pos);
    // The cursor skips the whole line end: after "a=1\r\nb=2" the next line starts at "b", with no
    // empty line between CR and LF.
    if (end == std::string_view::npos)
      pos = indexText.size();
    else if (indexText[end] == '\r' && end + 1 < indexText.size() && indexText[end + 1] == '\n')
      pos = end + 2;
    else
      pos = end + 1;

    // Only the first '=' splits, so a value may itself contain '='.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
      continue;
    // The first matching line wins; later lines with the same name are never reached.
    if (equalsIgnoringCase(line.substr(0, equals), name))
      return line.substr(equals + 1);
  }
  return std::nullopt;
}

std::optional<EntryPlace> parseEntryPlace(std::string_view value) {
  const auto comma = value.find(',');
  if (comma == std::string_view::npos)
    return std::nullopt;
  const auto offset = parseDecimal(value.substr(0, comma));
  const auto length = parseDecimal(value.substr(comma + 1));
  if (!offset || !length)
    return std::nullopt;
  return EntryPlace{*offset, *length};
}

}  // namespace jtresdata
