// jtproc.cgi: delivers the exam to the participant's page, one request per process.
#include "common/log.h"
#include "webexec/jtproc/router.h"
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
    jtproc::handleRequest(request, stdout);
  } catch (const std::exception& error) {
    // The reply has already gone out; the failure is only logged.
    common::doLog(std::string("jtproc Exception: ") + error.what());
  }
  return 0;
}
