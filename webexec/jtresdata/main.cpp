// jtresdata.cgi: serves the participant page and its assets from the web root's "resdata.bin".
#include "common/log.h"
#include "webexec/jtresdata/handler.h"
#include "webexec/shared/cgi_main.h"
#include "webexec/shared/cgi_reply.h"
#include "webexec/shared/cgi_request.h"
#include "webexec/shared/runtime.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>

extern char** environ;

int main() {
  // Without an asset of its own the program still answers, with the frame's empty reply.
  webexec::CgiReply reply;
  try {
    const webexec::CgiRequest request = webexec::readCgiRequest(environ, nullptr);  // it takes no form: the body stays unread
    std::optional<std::string> fdx;
    if (const std::string* value = request.query.find("fdx")) fdx = *value;
    if (auto asset = jtresdata::handleRequest(fdx, webexec::getBasePath(), common::doLog)) {
      reply.status = asset->status;
      reply.contentType = std::move(asset->contentType);
      reply.body = std::move(asset->body);
    }
  } catch (const std::exception& error) {
    common::doLog(std::string("jtresdata Exception: ") + error.what());
    reply = webexec::CgiReply{};
  }
  webexec::sendReply(reply, stdout);  // a client that went away is nobody's loss here
  webexec::endRequestProcess(0);
}
