// Temporary web roots copied from the stage, and direct CGI runs against them.
#include "tests/support/web_root.h"

#include "common/envelope.h"
#include "common/keys.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "webexec/shared/runtime.h"
#include "webexec/shared/session_lock.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testsupport {
namespace fs = std::filesystem;

TempWebRoot::TempWebRoot() : m_root(m_folder.path()) {
  fs::copy(OVL_STAGE_DIR, m_root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  fs::create_directories(webRoot() + "/tmp/jtsignal");
  fs::create_directories(webRoot() + "/tmp/jtsess");
  fs::create_directories(webRoot() + "/tmp/jtcache");
}

TempWebRoot::~TempWebRoot() = default;

void TempWebRoot::writeIdentCache(const std::string& tuk, const std::string& key, const std::string& srv,
                                  const std::string& platform) {
  std::string text = "tuk=" + tuk + "\r\nkey=" + key + "\r\nsrv=" + srv + "\r\nplatform=" + platform + "\r\n";
  std::string sealed;
  common::getStrTranscode(text, common::loadEnvelopeKeys(webRoot()).identCacheKey, true, sealed);
  writeFile(webRoot() + "/tmp/jtsignal/ident.cache", sealed + "\r\n");
}

void TempWebRoot::removeIdentCache() { fs::remove(webRoot() + "/tmp/jtsignal/ident.cache"); }

std::optional<boost::json::object> TempWebRoot::readSession(const std::string& id) const {
  // A request writes its session after its reply; its lock says when it is done.
  webexec::SessionLock lock;
  lock.acquire(sessionPath(id) + ".lock", 10000);
  std::string text = readFile(sessionPath(id));
  if (text.empty()) return std::nullopt;
  if (!common::getStrTranscode(text, common::loadEnvelopeKeys(webRoot()).sessionFileKey, false, text)) {
    return std::nullopt;
  }
  boost::json::error_code error;
  boost::json::value value = boost::json::parse(text, error);
  if (error || !value.is_object()) return std::nullopt;
  return value.as_object();
}

void TempWebRoot::writeSession(const std::string& id, const boost::json::object& session) const {
  std::string sealed;
  common::getStrTranscode(boost::json::serialize(session), common::loadEnvelopeKeys(webRoot()).sessionFileKey, true,
                          sealed);
  writeFile(sessionPath(id), sealed);
}

std::string TempWebRoot::storeSession(int stt, const std::string& soalText, const std::string& address,
                                      long long tfin) const {
  std::string id = webexec::getGUIDStr();
  boost::json::object session = {{"hasil", ""},      {"id_sess", ""},    {"id_login", "P0001"}, {"id_pusat", 7},
                                 {"id_peserta", 42}, {"ip_addr", address}, {"kdata", "kode"},   {"mpel", "[1,2]"},
                                 {"nama", "Ani"},    {"rsm_csum", ""},   {"rsm_idx", ""},       {"rsm_pair", ""},
                                 {"rsm_tiket", ""},  {"rsm_soal", ""},   {"soal", soalText},    {"stt", stt},
                                 {"tfin", tfin},     {"tiket", "T1"}};
  writeSession(id, session);
  return id;
}

std::vector<std::string> TempWebRoot::sessionIds() const {
  std::vector<std::string> ids;
  for (const auto& entry : fs::directory_iterator(webRoot() + "/tmp/jtsess")) {
    std::string name = entry.path().filename().string();
    if (name.size() == 36 && name.find('.') == std::string::npos) ids.push_back(name);
  }
  return ids;
}

CgiResult TempWebRoot::runCgi(const std::string& program, const CgiCall& call) const {
  std::map<std::string, std::string> env = {
      {"GATEWAY_INTERFACE", "CGI/1.1"},
      {"REQUEST_METHOD", call.method},
      {"QUERY_STRING", call.query},
      {"REMOTE_ADDR", call.remoteAddr},
      {"SCRIPT_NAME", "/" + program},
      {"SERVER_PROTOCOL", "HTTP/1.1"},
      {"PATH", "/usr/bin:/bin"},
  };
  if (!call.cookie.empty()) env["HTTP_COOKIE"] = call.cookie;
  if (!call.contentType.empty()) env["CONTENT_TYPE"] = call.contentType;
  if (call.method == "POST") env["CONTENT_LENGTH"] = std::to_string(call.body.size());
  for (const auto& [name, value] : call.extraEnv) env[name] = value;
  ProcessResult run = runProcess({cgiPath(program)}, env, call.body, webRoot() + "/win32/htdocs");
  CgiResult result = parseCgiOutput(run.out);
  result.exitCode = run.exitCode;
  return result;
}

CgiResult parseCgiOutput(const std::string& raw) {
  CgiResult result;
  result.status = 200;
  std::size_t end = raw.find("\r\n\r\n");
  std::size_t bodyStart = end == std::string::npos ? raw.size() : end + 4;
  std::string head = raw.substr(0, end == std::string::npos ? raw.size() : end);
  result.body = raw.substr(bodyStart);
  std::size_t pos = 0;
  while (pos < head.size()) {
    std::size_t eol = head.find("\r\n", pos);
    std::string line = head.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
    pos = eol == std::string::npos ? head.size() : eol + 2;
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    if (name == "status") result.status = std::atoi(value.c_str());
    auto& slot = result.headers[name];
    slot = slot.empty() ? value : slot + "\n" + value;
  }
  return result;
}

std::string jtwsCookie(const CgiResult& result) {
  auto it = result.headers.find("set-cookie");
  if (it == result.headers.end()) return std::string();
  std::size_t at = it->second.find("jtws=");
  if (at == std::string::npos) return std::string();
  std::size_t end = it->second.find_first_of(";\n", at);
  return it->second.substr(at + 5, end == std::string::npos ? std::string::npos : end - at - 5);
}

}  // namespace testsupport
