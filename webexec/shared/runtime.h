// Small helpers of the CGI unit: the web root, new session ids and the session clock.
#pragma once

#include <cstdint>
#include <string>

namespace webexec {

// The web root: the folder two levels above the program's own folder (programs lie in
// <web root>/win32/htdocs), without a trailing separator. The CGI frame asks once per request and
// keeps it in the request's session store.
std::string getBasePath();

// A new session id: a GUID in lower case without braces.
std::string getGUIDStr();

// Local wall-clock time as seconds since 1970 read as if it were universal time.
std::int64_t getTickSec();

}  // namespace webexec
