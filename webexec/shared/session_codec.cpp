// Encoding and decoding the session record's JSON object, in the member order of the file.
#include "webexec/shared/session_codec.h"

#include "common/encode.h"
#include "webexec/shared/site_config.h"

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/serialize.hpp>

namespace webexec {
namespace {

boost::json::storage_ptr storageCache;
bool storageMade = false;

std::string jsonTextOf(const std::optional<boost::json::value>& value) {
  return value ? boost::json::serialize(*value) : std::string();
}

std::optional<boost::json::value> parsedOrNone(const boost::json::string& text) {
  if (text.empty()) return std::nullopt;
  return common::getSafeJSON(std::string_view(text.data(), text.size()), sessionStorage());
}

std::string textOf(const boost::json::object& object, const char* name) {
  const boost::json::string& text = object.at(name).as_string();
  return std::string(text.data(), text.size());
}

}  // namespace

boost::json::storage_ptr sessionStorage() {
  if (!storageMade) {
    storageCache = boost::json::make_shared_resource<boost::json::monotonic_resource>();
    storageMade = true;
  }
  return storageCache;
}

void resetSessionStorage() {
  storageCache = {};
  storageMade = false;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string encodeSessionJson(const TP80Cli& record, int& step) {
  step = 10;
  boost::json::object object;
  step = 20;
  object["hasil"] = joinLines(record.hasil);
  step = 30;
  object["id_sess"] = record.id_sess;
  object["id_login"] = record.id_login;
  object["id_pusat"] = record.id_pusat;
  object["id_peserta"] = record.id_peserta;
  object["ip_addr"] = record.ip_addr;
  object["kdata"] = record.kdata;
  step = 40;
  object["mpel"] = jsonTextOf(record.mpel);
  step = 41;
  object["nama"] = record.nama;
  object["rsm_csum"] = record.rsm_csum;
  object["rsm_idx"] = record.rsm_idx;
  object["rsm_pair"] = record.rsm_pair;
  object["rsm_tiket"] = record.rsm_tiket;
  object["rsm_soal"] = record.rsm_soal;
  step = 50;
  object["soal"] = jsonTextOf(record.soal);
  step = 51;
  object["stt"] = record.stt;
  object["tfin"] = record.tfin;
  object["tiket"] = record.tiket;
  step = 60;
  return boost::json::serialize(object);
}

void decodeSessionJson(const boost::json::value& stored, const std::string& sessionId, TP80Cli& record, int& step) {
  step = 70;
  const boost::json::object& object = stored.as_object();
  record.hasil = splitLines(textOf(object, "hasil"));
  step = 71;
  record.id_login = textOf(object, "id_login");
  step = 72;
  record.id_peserta = object.at("id_peserta").to_number<std::int32_t>();
  step = 73;
  record.id_pusat = object.at("id_pusat").to_number<std::int32_t>();
  record.id_sess = sessionId;
  step = 74;
  record.ip_addr = textOf(object, "ip_addr");
  step = 75;
  record.kdata = textOf(object, "kdata");
  step = 76;
  record.mpel = parsedOrNone(object.at("mpel").as_string());
  step = 77;
  record.nama = textOf(object, "nama");
  step = 78;
  record.rsm_csum = textOf(object, "rsm_csum");
  record.rsm_idx = textOf(object, "rsm_idx");
  record.rsm_pair = textOf(object, "rsm_pair");
  record.rsm_soal = textOf(object, "rsm_soal");
  record.rsm_tiket = textOf(object, "rsm_tiket");
  step = 80;
  record.soal = parsedOrNone(object.at("soal").as_string());
  step = 90;
  record.stt = object.at("stt").to_number<std::int32_t>();
  record.tfin = object.at("tfin").to_number<std::int64_t>();
  step = 91;
  record.tiket = textOf(object, "tiket");
}

}  // namespace webexec
