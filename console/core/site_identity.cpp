// The lines of ident.cache: each value checked, the site name cleaned, then sealed.
#include "console/core/site_identity.h"

#include <stdexcept>

#include "common/envelope.h"
#include "common/line_value.h"

namespace console {

namespace {
// The file name that each checkLineValue call carries, so that a refused value names ident.cache.
const char* const kFile = "ident.cache";
}  // namespace

std::string identCacheLines(const SiteIdentity& site) {
  // The site name is cleaned before its check, so a control character in it becomes a blank
  // instead of a refusal; the other three values are checked exactly as sent.
  const std::string tuk = common::withoutControls(site.tuk);
  common::checkLineValue(kFile, "nama_tuk", tuk, kLongestSiteValue);
  common::checkLineValue(kFile, "tuk_key", site.key, kLongestSiteValue);
  common::checkLineValue(kFile, "srv", site.srv, kLongestSiteValue);
  common::checkLineValue(kFile, "cli_platform", site.platform, kLongestSiteValue);
  // Example: tuk "Lab 1", key "k", srv "h:80", platform "p" give "tuk=Lab
  // 1\r\nkey=k\r\nsrv=h:80\r\nplatform=p\r\n".
  return "tuk=" + tuk + "\r\nkey=" + site.key + "\r\nsrv=" + site.srv + "\r\nplatform=" + site.platform + "\r\n";
}

std::string identCacheContent(const SiteIdentity& site, const std::string& identCacheKey) {
  std::string sealed;
  if (!common::getStrTranscode(identCacheLines(site), identCacheKey, true, sealed))
    throw std::runtime_error("envelope not made");
  return sealed + "\r\n";
}

}  // namespace console
