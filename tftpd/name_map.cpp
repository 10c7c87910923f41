// PXE clients ask for "pxelinux.cfg/<client id, MAC or hex address>" in turn; every such name
// gets the one shared configuration "default".
#include "tftpd/name_map.h"

#include <algorithm>

namespace tftpd {

std::optional<std::filesystem::path> mapRequestedName(std::string& name, const std::filesystem::path& bootFolder) {
  std::replace(name.begin(), name.end(), '/', '\\');
  std::size_t lastSlash = name.rfind('\\');
  std::string folder = lastSlash == std::string::npos ? std::string() : name.substr(0, lastSlash);
  if (folder == "pxelinux.cfg") return bootFolder / "default";
  std::size_t lastSeparator = name.find_last_of("\\:");
  std::string fileName = lastSeparator == std::string::npos ? name : name.substr(lastSeparator + 1);
  if (fileName.empty() || fileName == "." || fileName == "..") return std::nullopt;
  return bootFolder / fileName;
}

}  // namespace tftpd
