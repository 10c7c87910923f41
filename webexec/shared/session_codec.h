// The session record as the JSON object stored in a session file, member by member.
#pragma once

#include "webexec/shared/session.h"

#include <boost/json/object.hpp>
#include <boost/json/storage_ptr.hpp>

#include <memory>
#include <stdexcept>
#include <string>

namespace webexec {

// The JSON text of the record.
std::string encodeSessionJson(const SessionRecord& record);

// A member that is missing or of the wrong type: `step()` is the step of the reading that the
// loader's log line names.
class SessionMemberError : public std::runtime_error {
 public:
  SessionMemberError(int step, const std::string& what) : std::runtime_error(what), m_step(step) {}
  int step() const { return m_step; }

 private:
  int m_step;
};

// Fills `record` from a parsed session object, member by member in the stored order; throws
// SessionMemberError on a missing member or one of the wrong type, leaving the members read so far
// in place. The session id comes from the caller, not from the file. The JSON members (soal, mpel)
// are parsed into `storage` (the session store's, which lives as long as the request).
void decodeSessionJson(const boost::json::value& stored, const std::string& sessionId, SessionRecord& record,
                       const boost::json::storage_ptr& storage = {});

// The session text as written by encodeSessionJson, read without a JSON parser: the plain members
// are read, the JSON members (soal, mpel) are only located and kept as they stand in `text`, to be
// parsed into `storage` at their first use. The record is filled as decodeSessionJson would fill it
// from the parsed text. False, with `record` untouched, for any text that is not one flat object
// with every member present once and of its type (also for text that is no JSON at all): such a
// text takes the full parse, which reads or refuses it member by member.
bool decodeSessionText(std::shared_ptr<const std::string> text, const std::string& sessionId, SessionRecord& record,
                       const boost::json::storage_ptr& storage = {});

// The hasil lines as stored: each followed by CR LF.
std::string joinLines(const std::vector<std::string>& lines);

}  // namespace webexec
