// Test helpers for the asset archive: archives built byte by byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace jtresdata_test {

inline std::string shifted(std::string bytes, std::uint8_t shift) {
  for (char& c : bytes)
    c = static_cast<char>(static_cast<std::uint8_t>(c) + shift);
  return bytes;
}

// Header "LLLLnn" for the index text, then index and entries each shifted up by `shift`.
inline std::string buildArchive(const std::string& indexText, const std::string& entries,
                                std::uint8_t shift) {
  char header[7];
  std::snprintf(header, sizeof header, "%04X%02X", static_cast<unsigned>(indexText.size()),
                static_cast<unsigned>(shift));
  return header + shifted(indexText, shift) + shifted(entries, shift);
}

// Index lines for entries laid one after another, in the given order, joined by CR LF.
struct Entry {
  std::string name;
  std::string content;
};
inline std::string buildArchive(const std::vector<Entry>& entries, std::uint8_t shift) {
  std::string index, area;
  for (const auto& e : entries) {
    if (!index.empty())
      index += "\r\n";
    index += e.name + "=" + std::to_string(area.size()) + "," + std::to_string(e.content.size());
    area += e.content;
  }
  return buildArchive(index, area, shift);
}

// Bytes 0..255 repeated up to `size`: every byte value appears, chunk edges are visible.
inline std::string patternBytes(std::size_t size, unsigned seed = 0) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  return bytes;
}

}  // namespace jtresdata_test
