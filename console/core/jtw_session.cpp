// Reading the stored session object that the CGI programs write.
#include "console/core/jtw_session.h"

#include <QDateTime>

#include <stdexcept>

#include "common/encode.h"
#include "common/envelope.h"
#include "common/questionset_read.h"
#include "common/session_file.h"

namespace console {

// An empty text gives no session and leaves sealedOtherwise false. An envelope that does not open
// sets sealedOtherwise. Text that does not parse as JSON gives no session, while parsed JSON that
// is not an object throws.
OpenedSessionFile openSessionText(const std::string& text, const std::string& sessionFileKey) {
  OpenedSessionFile opened;
  if (text.empty()) return opened;
  std::string plain;
  // The false argument opens an envelope; keepRefusedAutoSave passes true to seal one with the
  // same key.
  if (!common::getStrTranscode(text, sessionFileKey, false, plain)) {
    opened.sealedOtherwise = true;
    return opened;
  }
  std::optional<boost::json::value> parsed = common::getSafeJSON(plain);
  if (!parsed) return opened;
  if (!parsed->is_object()) throw std::runtime_error("the stored session is not an object");
  opened.session = std::move(parsed->as_object());
  return opened;
}

std::string sessionText(const boost::json::object& session, const char* name) {
  const boost::json::value& value = common::questionset::member(session, name);
  // The text is copied out, so the result outlives the session object.
  if (!value.is_string()) throw std::runtime_error(std::string("session member ") + name + " is not a text");
  return std::string(value.as_string());
}

// The member's name is passed along to readInt32 with its value.
qint32 sessionNumber(const boost::json::object& session, const char* name) {
  return common::questionset::readInt32(common::questionset::member(session, name), name);
}

// Unlike sessionText, this never throws.
std::string sessionTextOrEmpty(const boost::json::object& session, const char* name) {
  const boost::json::value* value = session.if_contains(name);
  return value && value->is_string() ? std::string(value->as_string()) : std::string();
}

// Every member read here is required, so a missing or mistyped one throws before anything is
// returned, and the caller never receives a half-filled entry.
TJTWSlot slotOfSession(const QString& fileName, const boost::json::object& session, qint64 writtenMs) {
  TJTWSlot filled;
  filled.key = fileName;
  filled.id_login = QString::fromStdString(sessionText(session, common::session::kIdLogin));
  filled.id_peserta = sessionNumber(session, common::session::kIdPeserta);
  filled.id_pusat = sessionNumber(session, common::session::kIdPusat);
  filled.ip_addr = QString::fromStdString(sessionText(session, common::session::kIpAddr));
  filled.nama = QString::fromStdString(sessionText(session, common::session::kNama));
  filled.stt = sessionNumber(session, common::session::kStt);
  // scanSessions compares this exact millisecond stamp with the file's next one to tell whether
  // the file changed since the entry was filled.
  filled.fileTime = QDateTime::fromMSecsSinceEpoch(writtenMs);
  return filled;
}

}  // namespace console
