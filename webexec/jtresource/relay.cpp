// The media relay's request handler.
#include "webexec/jtresource/relay.h"

#include "common/log.h"
#include "common/questionset.h"
#include "common/site_server.h"
#include "webexec/jtresource/client_address.h"
#include "webexec/jtresource/media_cache.h"
#include "webexec/jtresource/media_path.h"
#include "webexec/shared/session.h"
#include "webexec/shared/site_config.h"

#include <string>

namespace jtresource {
namespace {

constexpr const char* kMediaType = "application/octet-stream";

// The session is only read (a new session's file is written by doSessInit itself): media
// requests neither wait for this participant's page steps nor hold them up. True when it is a
// running exam or practice; without a site configuration the session stays empty and is refused.
bool loadRunningSession(const webexec::CgiRequest& request, webexec::SessionStore& store, webexec::TP80Cli& P80Cli,
                        webexec::SiteConfig& identList) {
  std::string sessionId;
  webexec::doSessInit(store, request.cookies, clientAddress(request), sessionId, P80Cli, identList,
                      webexec::SessionUse::ReadOnly);
  return P80Cli->stt == webexec::kSttPractice || P80Cli->stt == webexec::kSttExam;
}

webexec::HandledRequest mediaReply(std::string bytes) {
  webexec::HandledRequest handled;
  handled.reply.contentType = kMediaType;
  handled.reply.body = std::move(bytes);
  return handled;
}

// The reply of that status with an empty body.
webexec::HandledRequest statusReply(int status) {
  webexec::HandledRequest handled;
  handled.reply.status = status;
  return handled;
}

}  // namespace

webexec::HandledRequest handleRequest(const webexec::CgiRequest& request, webexec::SessionStore& store) {
  common::doLog("jtresource handle: " + request.queryString);
  const std::string* fdx = request.query.find("fdx");
  webexec::TP80Cli P80Cli;
  webexec::SiteConfig identList;
  // A cache hit needs only the session's state: the question set is parsed on a miss alone, at
  // its first use.
  if (fdx == nullptr || !loadRunningSession(request, store, P80Cli, identList)) return {};

  const MediaPath path = splitMediaPath(*fdx);
  if (!isMediaFileName(path.name)) return statusReply(404);

  // A cached copy is served whatever the folders before its name.
  const std::string folder = cacheFolder(store.webRoot());
  if (std::optional<std::string> cached = loadCachedMedia(folder, path.name)) {
    webexec::HandledRequest handled = mediaReply(std::move(*cached));
    handled.afterReply = [line = *fdx + " loaded from cache"](const webexec::CgiReply&) { common::doLog(line); };
    return handled;
  }

  // Folder names that match the question set only without regard to case name nothing the
  // exact lookups find, so they are refused like a path that is not there.
  if (checkMediaPath(P80Cli->soal.get(), path) != PathMatch::Exact) return statusReply(404);

  const std::string bankdir = common::ssdGetHeadStr(P80Cli->soal.get(), "bankdir");
  std::string bytes;
  if (!common::requestMedia(identList.value("srv"), identList.value("platform"), bankdir, path.name, bytes)) {
    return statusReply(500);
  }
  webexec::HandledRequest handled = mediaReply(std::move(bytes));
  handled.afterReply = [line = *fdx + " downloaded", folder, name = path.name](const webexec::CgiReply& sent) {
    common::doLog(line);
    // A cache file that cannot be written only means the next request fetches the file again.
    std::error_code ignored;
    storeCachedMedia(folder, name, sent.body, ignored);
  };
  return handled;
}

}  // namespace jtresource
