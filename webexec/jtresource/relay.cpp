// The media relay's request handler.
#include "webexec/jtresource/relay.h"

#include "common/log.h"
#include "common/questionset.h"
#include "common/site_server.h"
#include "webexec/jtresource/client_address.h"
#include "webexec/jtresource/media_cache.h"
#include "webexec/jtresource/media_path.h"
#include "webexec/shared/cgi_reply.h"
#include "webexec/shared/runtime.h"
#include "webexec/shared/session.h"
#include "webexec/shared/site_config.h"
#include "webexec/shared/termination_guard.h"

#include <string>

namespace jtresource {
namespace {

constexpr const char* kMediaType = "application/octet-stream";

// The session is only read (a new session's file is written by doSessInit itself): media
// requests neither wait for this participant's page steps nor hold them up. True when it is a
// running exam or practice; without a site configuration the session stays empty and is refused.
bool loadRunningSession(const webexec::CgiRequest& request, webexec::SessionUse use, webexec::TP80Cli& P80Cli,
                        webexec::SiteConfig& identList) {
  P80Cli = webexec::TP80Cli{};
  std::string sessionId;
  webexec::doSessInit(request.cookies, clientAddress(request), sessionId, P80Cli, identList, use);
  return P80Cli->stt == webexec::kSttPractice || P80Cli->stt == webexec::kSttExam;
}

// Everything after the log line; `sent` tells whether a reply has gone out.
void relay(const webexec::CgiRequest& request, std::FILE* out, bool& sent) {
  const std::string* fdx = request.query.find("fdx");
  webexec::TP80Cli P80Cli;
  webexec::SiteConfig identList;
  // A cache hit needs only the session's state, so the question set is parsed on a miss alone.
  if (fdx == nullptr || !loadRunningSession(request, webexec::SessionUse::ReadState, P80Cli, identList)) {
    sent = true;
    webexec::sendReply(webexec::CgiReply{}, out);
    return;
  }

  const MediaPath path = splitMediaPath(*fdx);
  if (!isMediaFileName(path.name)) {
    sent = true;
    return sendStatus(404, out);
  }

  // A cached copy is served whatever the folders before its name.
  const std::string folder = cacheFolder(webexec::getBasePath());
  webexec::CgiReply reply;
  reply.contentType = kMediaType;
  if (std::optional<std::string> cached = loadCachedMedia(folder, path.name)) {
    reply.body = std::move(*cached);
    webexec::TerminationGuard guard;  // the log line below still gets written
    sent = true;
    webexec::sendReply(reply, out);
    common::doLog(*fdx + " loaded from cache");
    return;
  }

  // The whole session this time; it may have ended in between, which the state check refuses.
  if (!loadRunningSession(request, webexec::SessionUse::ReadOnly, P80Cli, identList)) {
    sent = true;
    webexec::sendReply(webexec::CgiReply{}, out);
    return;
  }

  // Folder names that match the question set only without regard to case name nothing the
  // exact lookups find, so they are refused like a path that is not there.
  if (checkMediaPath(P80Cli->soal, path) != PathMatch::Exact) {
    sent = true;
    return sendStatus(404, out);
  }

  const std::string bankdir = common::ssdGetHeadStr(P80Cli->soal, "bankdir");
  if (!common::requestMedia(identList.value("srv"), identList.value("platform"), bankdir, path.name, reply.body)) {
    sent = true;
    return sendStatus(500, out);
  }

  // lighttpd ends the process once the reply is complete: the cache write must not be cut off.
  webexec::TerminationGuard guard;
  sent = true;
  webexec::sendReply(reply, out);
  common::doLog(*fdx + " downloaded");
  // A cache file that cannot be written only means the next request fetches the file again.
  storeCachedMedia(folder, path.name, reply.body);
}

}  // namespace

void sendStatus(int status, std::FILE* out) {
  webexec::CgiReply reply;
  reply.status = status;
  webexec::sendReply(reply, out);
}

void handleRequest(const webexec::CgiRequest& request, std::FILE* out) {
  common::doLog("jtresource handle: " + request.queryString);
  bool sent = false;
  try {
    relay(request, out, sent);
  } catch (...) {
    if (!sent) webexec::sendReply(webexec::CgiReply{}, out);
    throw;
  }
}

}  // namespace jtresource
