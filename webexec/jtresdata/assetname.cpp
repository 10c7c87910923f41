// Asset names from the query and content types from their extensions.
#include "webexec/jtresdata/assetname.h"

#include <array>
#include <utility>

namespace jtresdata {

std::string assetName(const std::optional<std::string>& fdx) {
  if (!fdx)
    return std::string(kIndexPage);
  std::string_view value = *fdx;
  const auto firstKept = value.find_first_not_of('/');
  if (firstKept == std::string_view::npos)
    return std::string(kIndexPage);
  std::string name(value.substr(firstKept));
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

std::string_view contentTypeFor(std::string_view name) {
  // The extension counts only when its dot lies in the last path part and does not open it.
  const auto lastPartStart = name.rfind('/') == std::string_view::npos ? 0 : name.rfind('/') + 1;
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot <= lastPartStart)
    return "text/html";
  const std::string_view extension = name.substr(dot);

  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kTypes{{
      {".png", "image/png"},
      {".otf", "font/otf"},
      {".mp3", "audio/mpeg"},
      {".js", "text/javascript"},
      {".jpg", "image/jpeg"},
      {".html", "text/html"},
      {".gif", "image/gif"},
      {".css", "text/css"},
  }};
  for (const auto& [known, type] : kTypes) {
    if (extension == known)
      return type;
  }
  return "application/octet-stream";
}

}  // namespace jtresdata
