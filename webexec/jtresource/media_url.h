// The url of a media file at the site exam server, in the form the client platform uses.
#pragma once

#include <string>

namespace jtresource {

// Platform exactly "lunmar": http://SRV/resources/BANKDIR/NAME; any other platform:
// http://SRV/?mod=resource&fdx=BANKDIR&mdx=NAME with both values URL-encoded.
// In the lunmar form the parts go as they are, except that "%", "?" and "#" in the participant's
// name are percent-encoded, so a name can only ever name a file of that folder.
std::string buildMediaUrl(const std::string& srv, const std::string& platform, const std::string& bankdir,
                          const std::string& name);

}  // namespace jtresource
