// The session tick's reading of a session file: the stored object out of its envelope, and its
// members by the names the CGI programs write them under (common/session_file.h).
#pragma once

#include <QtGlobal>

#include <boost/json/object.hpp>

#include <optional>
#include <string>

#include "console/core/jtw_slot.h"

namespace console {

struct OpenedSessionFile {
  // The stored session; none when the text is empty, its envelope does not open or it is not JSON.
  std::optional<boost::json::object> session;
  bool sealedOtherwise = false;  // the text is there but its envelope does not open with the key
};

// Opens a session file's text with the session file key. Throws when the JSON is not an object.
OpenedSessionFile openSessionText(const std::string& text, const std::string& sessionFileKey);

// A member read as text or as a 32-bit number; throws when it is missing or of another type.
std::string sessionText(const boost::json::object& session, const char* member);
qint32 sessionNumber(const boost::json::object& session, const char* member);
// A member read as text, empty when missing or of another type (for what is kept for the operator).
std::string sessionTextOrEmpty(const boost::json::object& session, const char* member);

// The table entry of the active session in file `fileName`, last written at `writtenMs`.
TJTWSlot slotOfSession(const QString& fileName, const boost::json::object& session, qint64 writtenMs);

}  // namespace console
