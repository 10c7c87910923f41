// The media cache folder tmp/jtcache: one file per media file name, shared by every bank and
// session. Files appear there whole or not at all; the relay never deletes one (the console
// expires them).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace jtresource {

// <web root>/tmp/jtcache
std::string cacheFolder(const std::string& webRoot);

// The bytes of the cached file `name`, or none when there is no such file, it cannot be read
// or it is empty. `name` must pass isMediaFileName.
std::optional<std::string> loadCachedMedia(const std::string& folder, std::string_view name);

// Stores `bytes` as the cached file `name`: written in full under a temporary name in the same
// folder, then renamed into place, so that a reader sees either the old file or the whole new
// one. The temporary name holds a ":", which no requested name can (it separates path parts).
// `error` when anything fails; a failed store leaves no file behind. The folder is not created.
void storeCachedMedia(const std::string& folder, std::string_view name, std::string_view bytes, std::error_code& error);

}  // namespace jtresource
