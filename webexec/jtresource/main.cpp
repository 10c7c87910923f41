// jtresource.cgi: relays and caches the media files of a running exam, one request per process.
#include "webexec/jtresource/relay.h"
#include "webexec/shared/cgi_main.h"

int main() {
  webexec::runCgiProgram("jtresource", jtresource::handleRequest, {webexec::RequestBody::ReadNone});
}
