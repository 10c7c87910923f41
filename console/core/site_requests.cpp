// The request texts of the console's calls to the site exam server, sent through the shared
// HTTP helpers with the server given for the call.
#include "console/core/site_requests.h"

#include <utility>

#include "common/digest.h"
#include "common/encode.h"
#include "common/http.h"
#include "common/profile.h"

namespace console {

namespace {

// The shared helpers take the server from the process profile: point it at `hostPort` for one
// call and put the previous one back afterwards.
class ServerForCall {
 public:
  explicit ServerForCall(std::string hostPort) : m_saved(common::profile().serverHostPort) {
    common::profile().serverHostPort = [hostPort = std::move(hostPort)] { return hostPort; };
  }
  ~ServerForCall() { common::profile().serverHostPort = std::move(m_saved); }
  ServerForCall(const ServerForCall&) = delete;
  ServerForCall& operator=(const ServerForCall&) = delete;

 private:
  std::function<std::string()> m_saved;
};

std::string sha1Hex(const std::string& text) { return common::getHash(common::kSha1, text, false); }

}  // namespace

bool requestIdent(const std::string& hostPort, const std::string& uid, std::string& reply) {
  ServerForCall server(hostPort);
  return common::doSrvGet("?mod=ident&uid=" + uid, reply);
}

bool postAutoSave(const std::string& hostPort, const std::string& tiket, const std::string& payload,
                  const std::string& uid, std::string& reply) {
  ServerForCall server(hostPort);
  const std::string path = "?mod=save&param=" + common::getSafeURI(tiket) + "&token=" + sha1Hex(uid + tiket + payload) +
                           "&uid=" + uid;
  return common::doSrvPost(path, "load=" + common::getHexEncode(payload), reply);
}

bool postKeptResult(const std::string& hostPort, const common::UnsentResult& result, const std::string& uid,
                    std::string& reply) {
  ServerForCall server(hostPort);
  const std::string path = "?mod=save&idx=" + std::to_string(result.idPusat) +
                           "&param=" + common::getSafeURI(result.tiket) +
                           "&token=" + sha1Hex(uid + result.tiket + result.payload + result.res) +
                           "&res=" + result.res + "&uid=" + uid;
  return common::doSrvPost(path, "load=" + common::getHexEncode(result.payload), reply);
}

}  // namespace console
