// The session record as the JSON object stored in a session file, member by member.
#pragma once

#include "webexec/shared/session.h"

#include <boost/json/object.hpp>
#include <boost/json/storage_ptr.hpp>

#include <string>

namespace webexec {

// Memory for the session's JSON documents: they live until the request ends, so a monotonic
// resource builds them fast and frees them at once.
boost::json::storage_ptr sessionStorage();
void resetSessionStorage();

// The JSON text of the record; `step` follows the work under way for the caller's log line.
std::string encodeSessionJson(const SessionRecord& record, int& step);

// Fills `record` from a parsed session object, member by member in the stored order; throws on a
// missing member or one of the wrong type, leaving the members read so far in place. The session
// id comes from the caller, not from the file. Without `parseDocuments` the JSON members (soal,
// mpel) stay unset.
void decodeSessionJson(const boost::json::value& stored, const std::string& sessionId, SessionRecord& record, int& step,
                       bool parseDocuments = true);

// The hasil lines as stored: each followed by CR LF.
std::string joinLines(const std::vector<std::string>& lines);

}  // namespace webexec
