// jtresdata.cgi: serves the participant page and its assets from the web root's "resdata.bin".
#include "common/log.h"
#include "webexec/jtresdata/handler.h"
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
  try {
    const webexec::CgiRequest request = webexec::readCgiRequest(environ, stdin);
    std::optional<std::string> fdx;
    if (const std::string* value = request.query.find("fdx"))
      fdx = *value;
    auto asset = jtresdata::handleRequest(fdx, webexec::getBasePath(), common::doLog);
    if (!asset)
      return 0;  // no reply of our own: the web server answers for us
    webexec::CgiReply reply;
    reply.status = asset->status;
    reply.contentType = std::move(asset->contentType);
    reply.body = std::move(asset->body);
    webexec::sendReply(reply, stdout);  // a client that went away is nobody's loss here
  } catch (const std::exception& error) {
    common::doLog(std::string("jtresdata Exception: ") + error.what());
  }
  return 0;
}
