// The little CGI output this program needs: where the web root is and how a reply is written.
#pragma once

#include "webexec/jtresdata/handler.h"

#include <string>

namespace jtresdata {

// The web root: the folder two levels above the folder that holds the running program.
std::string programWebRoot();

// The CGI header block of a reply: Status, Content-Type, Content-Length, then an empty line.
std::string cgiHeader(const AssetReply& reply);

// Writes header and body to standard output; false when the web server stopped reading.
bool sendReply(const AssetReply& reply);

}  // namespace jtresdata
