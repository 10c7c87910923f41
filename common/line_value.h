// Values that go into one line of a line-based file (ident.cache, srv.conf, ovl_dhcp.ini, the
// console's settings file): a line break or another control character in one could start a line
// of its own that a reader takes for another entry, so each file's writer checks its values here.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace common {

enum class LineValueFault {
  ControlCharacter,  // C0 controls (CR, LF, NUL and the rest), DEL, C1 controls (NEL among them), U+2028, U+2029
  TooLong,
  Quote,  // a double quote where the value stands inside one
};

// The first fault of `value` (UTF-8) as one line's value at most `longest` bytes long; none when
// it may be written. `allowTab`: a TAB counts as a blank (where the file's reader takes it so).
std::optional<LineValueFault> lineValueFault(std::string_view value, std::size_t longest, bool allowTab = false);

// `value` with every control character (as lineValueFault finds them) replaced by a blank: for a
// display name, which is cleaned rather than refused.
std::string withoutControls(std::string_view value);

// `value` for a log line or a message: control characters as \xNN (\r, \n, \t as such), at most
// 64 bytes, then "...".
std::string printable(std::string_view value);

// A value that a file's writer refused: which file, which value, and why. Nothing of the file has
// been written when this is thrown.
class LineValueError : public std::invalid_argument {
 public:
  LineValueError(std::string file, std::string name, LineValueFault fault);
  const std::string& file() const { return m_file; }
  const std::string& name() const { return m_name; }
  LineValueFault fault() const { return m_fault; }

 private:
  std::string m_file;
  std::string m_name;
  LineValueFault m_fault;
};

// Throws LineValueError(file, name, fault) when lineValueFault finds a fault.
void checkLineValue(const std::string& file, const std::string& name, std::string_view value, std::size_t longest,
                    bool allowTab = false);

}  // namespace common
