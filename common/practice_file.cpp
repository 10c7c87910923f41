// Writing and reading the practice file's shifted text.
#include "common/practice_file.h"

#include "common/envelope.h"
#include "common/text.h"

namespace common {

std::string encodePractice(std::string_view json, int shift) {
  std::string file;
  // The shift is kept to one byte: 300 becomes 44, written as "2C".
  appendHexByte(file, static_cast<unsigned char>(shift & 0xFF), HexLetters::Upper);
  return file + getStrShift(shift & 0xFF, true, json);
}

std::optional<std::string> decodePractice(std::string_view file) {
  if (file.size() < 2) return std::nullopt;
  // Two hex digits give exactly one byte, which is the shift the file was written with.
  const std::optional<std::string> shift = hexDecode(file.substr(0, 2));
  if (!shift) return std::nullopt;
  // The same shift passed with false takes the text after the two digits back to the JSON.
  return getStrShift(static_cast<unsigned char>((*shift)[0]), false, file.substr(2));
}

}  // namespace common
