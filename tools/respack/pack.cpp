// Folder walk, index building and shifting for the asset archive packer.
#include "tools/respack/pack.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace respack {
namespace {

// Only ASCII A to Z are lowered; other bytes, such as those of UTF-8 names, pass unchanged.
std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The buffer is sized from file_size, then exactly that many bytes must be read with end of file
// right after, so a file that grows or shrinks meanwhile throws.
std::string readWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string content(static_cast<std::size_t>(std::filesystem::file_size(file)), '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  if (!in || in.peek() != std::char_traits<char>::eof())
    throw std::runtime_error("cannot read " + file.string() + " whole");
  return content;
}

// Addition wraps modulo 256, so with shift 0x5A the byte 0xF0 becomes 0x4A.
void shiftUp(std::string& bytes, std::size_t from, std::uint8_t shift) {
  for (std::size_t i = from; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) + shift);
}

}  // namespace

std::vector<Asset> collectAssets(const std::filesystem::path& folder) {
  std::vector<Asset> assets;
  // Directories and any other entries that are not regular files are skipped.
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (!item.is_regular_file())
      continue;
    // The name is relative to the folder, uses forward slashes and is lower-cased, so
    // "Img/Logo.PNG" becomes "img/logo.png".
    const std::string name = lowerAscii(item.path().lexically_relative(folder).generic_string());
    // "=" separates a name from its numbers and CR LF separates index lines, so a name holding
    // either would break the index.
    if (name.find_first_of("=\r\n") != std::string::npos)
      throw std::runtime_error("the index cannot hold the name " + name);
    assets.push_back({name, readWhole(item.path())});
  }
  // Sorting fixes the archive's order whatever the directory order, and it puts clashing names
  // next to each other for adjacent_find.
  std::sort(assets.begin(), assets.end(),
            [](const Asset& a, const Asset& b) { return a.name < b.name; });
  const auto twin = std::adjacent_find(assets.begin(), assets.end(),
                                       [](const Asset& a, const Asset& b) { return a.name == b.name; });
  if (twin != assets.end())
    throw std::runtime_error("two files are named " + twin->name + " in lower case");
  return assets;
}

std::string packArchive(const std::vector<Asset>& assets, std::uint8_t shift) {
  // Must be index.html at the top of the folder (after lower-casing); one in a subfolder does not
  // count.
  const bool hasIndexPage = std::any_of(assets.begin(), assets.end(),
                                        [](const Asset& a) { return a.name == "index.html"; });
  if (!hasIndexPage)
    throw std::runtime_error("the folder has no index.html");

  std::string index;
  std::string entries;
  for (const auto& asset : assets) {
    // Offsets count from the start of the entries and are taken before the content is appended: a
    // 100-byte first file gives "a=0,100" and the next starts at 100.
    if (!index.empty())
      index += "\r\n";
    index += asset.name + "=" + std::to_string(entries.size()) + "," + std::to_string(asset.content.size());
    entries += asset.content;
    if (entries.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      throw std::runtime_error("the entries exceed 2 GB");
  }
  // The index length has to fit the header's four hex digits.
  if (index.size() > 0xFFFF)
    throw std::runtime_error("the index exceeds FFFF bytes; pack fewer files");

  // Six hex characters plus the terminating NUL: an index of 300 bytes with shift 0x5A gives
  // "012C5A".
  char header[7];
  std::snprintf(header, sizeof header, "%04X%02X", static_cast<unsigned>(index.size()),
                static_cast<unsigned>(shift));
  std::string archive = header + index + entries;
  // The header stays readable so a reader can take the shift from it; every byte from offset 6 on
  // is shifted.
  shiftUp(archive, 6, shift);
  return archive;
}

// The archive goes to target plus ".part" first, and the rename then replaces any old archive.
void writeArchive(const std::filesystem::path& target, const std::string& archive) {
  auto temporary = target;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
    // Closing before the check makes a failed final flush count as a write error; the block ends
    // the stream before the rename.
    out.close();
    if (!out)
      throw std::runtime_error("cannot write " + temporary.string());
  }
  std::filesystem::rename(temporary, target);
}

}  // namespace respack
