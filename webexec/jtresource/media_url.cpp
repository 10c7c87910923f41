// Building request C8's url.
#include "webexec/jtresource/media_url.h"

#include "common/encode.h"

namespace jtresource {
namespace {

// Keeps a path segment one segment of a path: the bytes that would start a query, a fragment
// or an escape are written as escapes themselves.
std::string escapePathDelimiters(const std::string& segment) {
  std::string out;
  out.reserve(segment.size());
  for (char c : segment) {
    if (c == '%') out += "%25";
    else if (c == '?') out += "%3F";
    else if (c == '#') out += "%23";
    else out += c;
  }
  return out;
}

}  // namespace

std::string buildMediaUrl(const std::string& srv, const std::string& platform, const std::string& bankdir,
                          const std::string& name) {
  const std::string base = "http://" + srv;
  if (platform == "lunmar") return base + "/resources/" + bankdir + "/" + escapePathDelimiters(name);
  return base + "/?mod=resource&fdx=" + common::getSafeURI(bankdir) + "&mdx=" + common::getSafeURI(name);
}

}  // namespace jtresource
