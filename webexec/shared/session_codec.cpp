// Encoding and decoding the session record's JSON object, in the member order of the file.
#include "webexec/shared/session_codec.h"

#include "common/encode.h"
#include "webexec/shared/site_config.h"

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/serialize.hpp>

#include <array>
#include <variant>

namespace webexec {
namespace {

std::string jsonTextOf(const std::optional<boost::json::value>& value) {
  return value ? boost::json::serialize(*value) : std::string();
}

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
                             std::optional<boost::json::value> SessionRecord::*,
                             std::vector<std::string> SessionRecord::*>;

// The session record's members, once: in the order of the file. `readStep` is the step that the
// log line of a failure names (0: the step before goes on); `readRank` is the member's place in
// the order in which a stored file is read back.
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
    {"id_login", &SessionRecord::id_login, 1, 71},
    {"id_pusat", &SessionRecord::id_pusat, 3, 73},
    {"id_peserta", &SessionRecord::id_peserta, 2, 72},
    {"ip_addr", &SessionRecord::ip_addr, 5, 74},
    {"kdata", &SessionRecord::kdata, 6, 75},
    {"mpel", &SessionRecord::mpel, 7, 76},
    {"nama", &SessionRecord::nama, 8, 77},
    {"rsm_csum", &SessionRecord::rsm_csum, 9, 78},
    {"rsm_idx", &SessionRecord::rsm_idx, 10, 0},
    {"rsm_pair", &SessionRecord::rsm_pair, 11, 0},
    {"rsm_tiket", &SessionRecord::rsm_tiket, 13, 0},
    {"rsm_soal", &SessionRecord::rsm_soal, 12, 0},
    {"soal", &SessionRecord::soal, 14, 80},
    {"stt", &SessionRecord::stt, 15, 90},
    {"tfin", &SessionRecord::tfin, 16, 0},
    {"tiket", &SessionRecord::tiket, 17, 91},
};
constexpr std::size_t kFieldCount = std::size(kFields);
static_assert(kFieldCount == 18);

// The rows in reading order.
constexpr std::array<const Field*, kFieldCount> fieldsInReadOrder() {
  std::array<const Field*, kFieldCount> order{};
  for (const Field& row : kFields) order[row.readRank] = &row;
  return order;
}

struct WriteMember {
  const SessionRecord& record;
  boost::json::value& out;
  void operator()(std::string SessionRecord::*field) const { out = record.*field; }
  void operator()(std::int32_t SessionRecord::*field) const { out = record.*field; }
  void operator()(std::int64_t SessionRecord::*field) const { out = record.*field; }
  void operator()(std::optional<boost::json::value> SessionRecord::*field) const { out = jsonTextOf(record.*field); }
  void operator()(std::vector<std::string> SessionRecord::*field) const { out = joinLines(record.*field); }
};

struct ReadMember {
  const boost::json::value& in;
  SessionRecord& record;
  bool parseDocuments;
  const boost::json::storage_ptr& storage;
  void operator()(std::string SessionRecord::*field) const {
    const boost::json::string& text = in.as_string();
    record.*field = std::string(text.data(), text.size());
  }
  void operator()(std::int32_t SessionRecord::*field) const { record.*field = in.to_number<std::int32_t>(); }
  void operator()(std::int64_t SessionRecord::*field) const { record.*field = in.to_number<std::int64_t>(); }
  void operator()(std::optional<boost::json::value> SessionRecord::*field) const {
    const boost::json::string& text = in.as_string();  // a member of the wrong type throws either way
    if (parseDocuments) record.*field = parsedOrNone(text, storage);
  }
  void operator()(std::vector<std::string> SessionRecord::*field) const {
    const boost::json::string& text = in.as_string();
    record.*field = splitLines(std::string_view(text.data(), text.size()));
  }
};

}  // namespace

std::string encodeSessionJson(const SessionRecord& record) {
  boost::json::object object;
  for (const Field& row : kFields) std::visit(WriteMember{record, object[row.name]}, row.field);
  return boost::json::serialize(object);
}

void decodeSessionJson(const boost::json::value& stored, const std::string& sessionId, SessionRecord& record,
                       bool parseDocuments, const boost::json::storage_ptr& storage) {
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
      std::visit(ReadMember{object.at(row->name), record, parseDocuments, storage}, row->field);
    }
  } catch (const std::exception& error) {
    throw SessionMemberError(step, error.what());
  }
}

}  // namespace webexec
