// The check of a line's value, the cleaning of a display name and the printable form of a value.
#include "common/line_value.h"

namespace common {
namespace {

// The length in bytes of the control character at `at`, or 0 when none stands there. Besides the
// single bytes of C0 and DEL: the two-byte UTF-8 forms of C1 (U+0080..U+009F, NEL among them),
// and the three-byte line and paragraph separators U+2028 and U+2029, which some readers take
// for line breaks.
std::size_t controlAt(std::string_view value, std::size_t at, bool allowTab) {
  const auto byte = [&value](std::size_t i) { return i < value.size() ? static_cast<unsigned char>(value[i]) : 0u; };
  const unsigned char first = byte(at);
  if (first == '\t' && allowTab) return 0;
  if (first < 0x20 || first == 0x7F) return 1;
  if (first == 0xC2 && byte(at + 1) >= 0x80 && byte(at + 1) <= 0x9F) return 2;
  if (first == 0xE2 && byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9)) return 3;
  return 0;
}

std::string describe(const std::string& file, const std::string& name, LineValueFault fault) {
  switch (fault) {
    case LineValueFault::ControlCharacter:
      return name + " for " + file + " holds a line break or another control character";
    case LineValueFault::TooLong:
      return name + " for " + file + " is too long";
    case LineValueFault::Quote:
      return name + " for " + file + " holds a double quote";
  }
  return name + " for " + file + " cannot be written";
}

}  // namespace

std::optional<LineValueFault> lineValueFault(std::string_view value, std::size_t longest, bool allowTab) {
  for (std::size_t at = 0; at < value.size(); ++at)
    if (controlAt(value, at, allowTab) > 0) return LineValueFault::ControlCharacter;
  if (value.size() > longest) return LineValueFault::TooLong;
  return std::nullopt;
}

std::string withoutControls(std::string_view value) {
  std::string clean;
  clean.reserve(value.size());
  for (std::size_t at = 0; at < value.size();) {
    if (const std::size_t length = controlAt(value, at, false); length > 0) {
      clean += ' ';
      at += length;
      continue;
    }
    clean += value[at++];
  }
  return clean;
}

std::string printable(std::string_view value) {
  constexpr std::size_t kShown = 64;
  const char* digits = "0123456789ABCDEF";
  std::string shown;
  std::size_t at = 0;
  while (at < value.size() && at < kShown) {
    const auto byte = static_cast<unsigned char>(value[at]);
    const std::size_t length = controlAt(value, at, false);
    if (length == 0) {
      shown += value[at++];
    } else if (byte == '\r' || byte == '\n' || byte == '\t') {
      shown += byte == '\r' ? "\\r" : byte == '\n' ? "\\n" : "\\t";
      ++at;
    } else if (length == 1) {
      shown += "\\x";
      shown += digits[byte >> 4];
      shown += digits[byte & 0x0F];
      ++at;
    } else {
      // U+0080..U+009F from their two bytes, U+2028 and U+2029 from the last of their three.
      const auto last = static_cast<unsigned char>(value[at + length - 1]);
      shown += length == 2 ? "\\u00" : "\\u20";
      shown += digits[(length == 2 ? last : last - 0x80) >> 4];
      shown += digits[(length == 2 ? last : last - 0x80) & 0x0F];
      at += length;
    }
  }
  if (at < value.size()) shown += "...";
  return shown;
}

LineValueError::LineValueError(std::string file, std::string name, LineValueFault fault)
    : std::invalid_argument(describe(file, name, fault)), m_file(std::move(file)), m_name(std::move(name)), m_fault(fault) {}

void checkLineValue(const std::string& file, const std::string& name, std::string_view value, std::size_t longest,
                    bool allowTab) {
  if (const std::optional<LineValueFault> fault = lineValueFault(value, longest, allowTab))
    throw LineValueError(file, name, *fault);
}

}  // namespace common
