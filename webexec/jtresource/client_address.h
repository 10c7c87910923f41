// The participant's address: a proxy header when it holds a usable one, else the peer address.
#pragma once

#include "webexec/shared/cgi_request.h"

#include <string>
#include <string_view>

namespace jtresource {

// The first entry of a proxy header ("10.0.0.7, 10.0.0.1" -> "10.0.0.7"), trimmed of blanks and
// control characters. A dotted quad with a part that is not a number from 0 to 255 gives empty
// text; anything that is not four dotted parts (an IPv6 address) passes as it stands.
std::string getSafeIP(std::string_view headerValue);

// X-Real-IP, then X-Forwarded-For, then the request's remote address: the first that is usable.
std::string clientAddress(const webexec::CgiRequest& request);

}  // namespace jtresource
