// Encoding and decoding the session record's JSON object, in the member order of the file.
#include "webexec/shared/session_codec.h"

#include "common/encode.h"
#include "common/session_file.h"
#include "webexec/shared/json_text.h"
#include "webexec/shared/site_config.h"

#include <boost/json/serializer.hpp>

#include <array>
#include <charconv>
#include <variant>

namespace webexec {
namespace {

std::optional<boost::json::value> parsedOrNone(const boost::json::string& text, const boost::json::storage_ptr& storage) {
  if (text.empty()) return std::nullopt;
  return common::getSafeJSON(std::string_view(text.data(), text.size()), storage);
}

}  // namespace

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

namespace {

// Where a member's value lives in the record, by its type.
using FieldOf = std::variant<std::string SessionRecord::*, std::int32_t SessionRecord::*, std::int64_t SessionRecord::*,
                             SessionDocument SessionRecord::*,
                             std::vector<std::string> SessionRecord::*>;

// The session record's members, once: in the order of the file (the names that the console reads
// too are common::session's). `readStep` is the step that the log line of a failure names (0: the
// step before goes on); `readRank` is the member's place in the order in which a stored file is
// read back.
struct Field {
  const char* name;
  FieldOf field;
  int readRank;
  int readStep;
};

constexpr const char* kIdSess = "id_sess";  // written, but read back from the caller's session id

constexpr Field kFields[] = {
    {"hasil", &SessionRecord::hasil, 0, 70},
    {kIdSess, &SessionRecord::id_sess, 4, 0},
    {common::session::kIdLogin, &SessionRecord::id_login, 1, 71},
    {common::session::kIdPusat, &SessionRecord::id_pusat, 3, 73},
    {common::session::kIdPeserta, &SessionRecord::id_peserta, 2, 72},
    {common::session::kIpAddr, &SessionRecord::ip_addr, 5, 74},
    {"kdata", &SessionRecord::kdata, 6, 75},
    {"mpel", &SessionRecord::mpel, 7, 76},
    {common::session::kNama, &SessionRecord::nama, 8, 77},
    {"rsm_csum", &SessionRecord::rsm_csum, 9, 78},
    {"rsm_idx", &SessionRecord::rsm_idx, 10, 0},
    {"rsm_pair", &SessionRecord::rsm_pair, 11, 0},
    {"rsm_tiket", &SessionRecord::rsm_tiket, 13, 0},
    {"rsm_soal", &SessionRecord::rsm_soal, 12, 0},
    {common::session::kSoal, &SessionRecord::soal, 14, 80},
    {common::session::kStt, &SessionRecord::stt, 15, 90},
    {"tfin", &SessionRecord::tfin, 16, 0},
    {common::session::kTiket, &SessionRecord::tiket, 17, 91},
};
constexpr std::size_t kFieldCount = std::size(kFields);
static_assert(kFieldCount == 18);

// The rows in reading order.
constexpr std::array<const Field*, kFieldCount> fieldsInReadOrder() {
  std::array<const Field*, kFieldCount> order{};
  for (const Field& row : kFields) order[row.readRank] = &row;
  return order;
}

// Appends a member's value as JSON text: the same text as the JSON serializer gives for the
// record's members in an object; a document not changed since it was loaded goes as it was stored.
struct WriteMember {
  const SessionRecord& record;
  std::string& out;
  void text(std::string_view value) const { appendJsonString(out, value); }
  void operator()(std::string SessionRecord::*field) const { text(record.*field); }
  void operator()(std::int32_t SessionRecord::*field) const { out += std::to_string(record.*field); }
  void operator()(std::int64_t SessionRecord::*field) const { out += std::to_string(record.*field); }
  void operator()(SessionDocument SessionRecord::*field) const {
    const SessionDocument& document = record.*field;
    if (const std::optional<std::string_view> stored = document.storedEscaped()) {
      out += '"';
      out += *stored;
      out += '"';
    } else if (document.get()) {
      // Serialized a piece at a time straight into the literal: a question set of some hundred
      // kilobytes is not copied once more as a text of its own.
      boost::json::serializer serializer;
      serializer.reset(&*document.get());
      char piece[16384];
      out += '"';
      while (!serializer.done()) appendJsonEscaped(out, serializer.read(piece));
      out += '"';
    } else {
      out += "\"\"";
    }
  }
  void operator()(std::vector<std::string> SessionRecord::*field) const { text(joinLines(record.*field)); }
};

struct ReadMember {
  const boost::json::value& in;
  SessionRecord& record;
  const boost::json::storage_ptr& storage;
  void operator()(std::string SessionRecord::*field) const {
    const boost::json::string& text = in.as_string();
    record.*field = std::string(text.data(), text.size());
  }
  void operator()(std::int32_t SessionRecord::*field) const { record.*field = in.to_number<std::int32_t>(); }
  void operator()(std::int64_t SessionRecord::*field) const { record.*field = in.to_number<std::int64_t>(); }
  void operator()(SessionDocument SessionRecord::*field) const {
    record.*field = parsedOrNone(in.as_string(), storage);
  }
  void operator()(std::vector<std::string> SessionRecord::*field) const {
    const boost::json::string& text = in.as_string();
    record.*field = splitLines(std::string_view(text.data(), text.size()));
  }
};

}  // namespace

std::string encodeSessionJson(const SessionRecord& record) {
  std::string out;
  std::size_t size = 256;
  for (const SessionDocument* document : {&record.soal, &record.mpel}) {
    if (const std::optional<std::string_view> stored = document->storedEscaped()) size += stored->size();
  }
  out.reserve(size);
  out += '{';
  for (const Field& row : kFields) {
    if (out.size() > 1) out += ',';
    out += '"';
    out += row.name;  // names need no escapes
    out += "\":";
    std::visit(WriteMember{record, out}, row.field);
  }
  out += '}';
  return out;
}

void decodeSessionJson(const boost::json::value& stored, const std::string& sessionId, SessionRecord& record,
                       const boost::json::storage_ptr& storage) {
  static constexpr std::array<const Field*, kFieldCount> readOrder = fieldsInReadOrder();
  int step = 70;
  try {
    const boost::json::object& object = stored.as_object();
    for (const Field* row : readOrder) {
      if (row->readStep != 0) step = row->readStep;
      if (row->name == std::string_view(kIdSess)) {
        record.id_sess = sessionId;
        continue;
      }
      std::visit(ReadMember{object.at(row->name), record, storage}, row->field);
    }
  } catch (const std::exception& error) {
    throw SessionMemberError(step, error.what());
  }
}

namespace {

// One member as found by the scanner: a string's escaped content or an integer.
struct ScannedMember {
  bool seen = false;
  bool isString = false;
  std::string_view escaped;
  std::int64_t number = 0;
};

std::size_t skipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  return at;
}

// An integer as a JSON parser reads it into a signed 64-bit number: no fraction, no exponent,
// no leading zero, no "-0", at most 18 digits. npos for anything else.
std::size_t scanInteger(std::string_view text, std::size_t at, std::int64_t& value) {
  const std::size_t start = at;
  if (at < text.size() && text[at] == '-') ++at;
  const std::size_t digits = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  const std::size_t count = at - digits;
  if (count == 0 || count > 18 || (text[digits] == '0' && (count > 1 || digits > start))) return std::string_view::npos;
  if (at < text.size() && (text[at] == '.' || text[at] == 'e' || text[at] == 'E')) return std::string_view::npos;
  std::from_chars(text.data() + start, text.data() + at, value);
  return at;
}

int fieldIndex(std::string_view name) {
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (name == kFields[i].name) return static_cast<int>(i);
  }
  return -1;
}

// Scans one flat object of string and integer members; members of other names are passed over.
// False for anything else, or when one of the record's members comes twice.
bool scanFlatObject(std::string_view text, std::array<ScannedMember, kFieldCount>& members) {
  constexpr std::size_t npos = std::string_view::npos;
  std::size_t at = skipBlanks(text, 0);
  if (at >= text.size() || text[at] != '{') return false;
  at = skipBlanks(text, at + 1);
  while (true) {
    if (at >= text.size() || text[at] != '"') return false;
    const std::size_t keyEnd = scanJsonString(text, at + 1);
    if (keyEnd == npos) return false;
    const std::string_view key = text.substr(at + 1, keyEnd - at - 1);
    if (key.find('\\') != npos) return false;  // an escaped name could spell a member's name
    at = skipBlanks(text, keyEnd + 1);
    if (at >= text.size() || text[at] != ':') return false;
    at = skipBlanks(text, at + 1);
    if (at >= text.size()) return false;
    ScannedMember member;
    member.seen = true;
    if (text[at] == '"') {
      const std::size_t end = scanJsonString(text, at + 1);
      if (end == npos) return false;
      member.isString = true;
      member.escaped = text.substr(at + 1, end - at - 1);
      at = end + 1;
    } else {
      at = scanInteger(text, at, member.number);
      if (at == npos) return false;
    }
    const int index = fieldIndex(key);
    if (index >= 0) {
      if (members[static_cast<std::size_t>(index)].seen) return false;
      members[static_cast<std::size_t>(index)] = member;
    }
    at = skipBlanks(text, at);
    if (at >= text.size()) return false;
    if (text[at] == '}') break;
    if (text[at] != ',') return false;
    at = skipBlanks(text, at + 1);
  }
  return skipBlanks(text, at + 1) == text.size();
}

// Whether a scanned member has the type the record's field needs (the id is not read).
struct MemberFits {
  const ScannedMember& member;
  bool operator()(std::int32_t SessionRecord::*) const {
    return member.seen && !member.isString && member.number >= INT32_MIN && member.number <= INT32_MAX;
  }
  bool operator()(std::int64_t SessionRecord::*) const { return member.seen && !member.isString; }
  template <typename Field>
  bool operator()(Field) const {
    return member.seen && member.isString;
  }
};

struct FillMember {
  const ScannedMember& member;
  SessionRecord& record;
  const std::shared_ptr<const std::string>& source;
  const boost::json::storage_ptr& storage;
  void operator()(std::string SessionRecord::*field) const { record.*field = unescapeJsonString(member.escaped); }
  void operator()(std::int32_t SessionRecord::*field) const { record.*field = static_cast<std::int32_t>(member.number); }
  void operator()(std::int64_t SessionRecord::*field) const { record.*field = member.number; }
  void operator()(SessionDocument SessionRecord::*field) const { (record.*field).keepStored(source, member.escaped, storage); }
  void operator()(std::vector<std::string> SessionRecord::*field) const {
    record.*field = splitLines(unescapeJsonString(member.escaped));
  }
};

}  // namespace

bool decodeSessionText(std::shared_ptr<const std::string> text, const std::string& sessionId, SessionRecord& record,
                       const boost::json::storage_ptr& storage) {
  std::array<ScannedMember, kFieldCount> members;
  if (!text || !scanFlatObject(*text, members)) return false;
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (kFields[i].name != std::string_view(kIdSess) && !std::visit(MemberFits{members[i]}, kFields[i].field)) {
      return false;
    }
  }
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (kFields[i].name == std::string_view(kIdSess)) {
      record.id_sess = sessionId;
    } else {
      std::visit(FillMember{members[i], record, text, storage}, kFields[i].field);
    }
  }
  return true;
}

}  // namespace webexec
