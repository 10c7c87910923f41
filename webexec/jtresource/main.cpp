// jtresource.cgi: relays and caches the media files of a running exam, one request per process.
#include "common/log.h"
#include "webexec/jtresource/relay.h"
#include "webexec/shared/heap_tuning.h"
#include "webexec/shared/cgi_request.h"
#include "webexec/shared/site_config.h"

#include <cstdio>
#include <exception>

extern char** environ;

int main() {
  webexec::tuneHeapForOneRequest();
  try {
    webexec::useSiteServerProfile();
    webexec::CgiRequest request = webexec::readCgiRequest(environ, stdin);
    jtresource::handleRequest(request, stdout);
  } catch (const std::exception& error) {
    // A reply has gone out (the empty one when nothing else could); the failure is only logged.
    common::doLog(std::string("jtresource Exception: ") + error.what());
  }
  return 0;
}
