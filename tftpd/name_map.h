// Which file under the boot folder a requested name stands for.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tftpd {

// Rewrites every "/" of `name` to "\" (the form that the refusal text shows) and returns the
// file under `bootFolder` that it maps to: "default" for any name in the folder "pxelinux.cfg",
// else the name's last part, every folder dropped. Nullopt when no file name is left (an empty
// name, one that ends in a separator, "." or ".."), so that no name reaches outside `bootFolder`.
std::optional<std::filesystem::path> mapRequestedName(std::string& name, const std::filesystem::path& bootFolder);

}  // namespace tftpd
