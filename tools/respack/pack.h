// Packs a folder into an asset archive: a hex header (index length, shift), the index text
// "name=offset,length" lines joined by CR LF, then the entries, every byte after the header
// shifted up by the shift.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace respack {

struct Asset {
  std::string name;  // path below the folder, "/"-separated, lower case
  std::string content;
};

// Every regular file below `folder`, sorted by name. Throws std::runtime_error on a name the
// index cannot hold ("=", CR, LF), on two files whose lower-case names meet, and on a read error.
std::vector<Asset> collectAssets(const std::filesystem::path& folder);

// The archive bytes. Throws std::runtime_error when there is no "index.html", when the index
// exceeds FFFF bytes or the entries exceed the signed 32-bit range.
std::string packArchive(const std::vector<Asset>& assets, std::uint8_t shift);

// Writes the archive beside `target` and renames it into place, so a reader sees either the
// old or the new archive whole.
void writeArchive(const std::filesystem::path& target, const std::string& archive);

}  // namespace respack
