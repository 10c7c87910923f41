// jtresdata.cgi: serves the participant page and its assets from the web root's "resdata.bin".
#include "webexec/jtresdata/handler.h"
#include "webexec/shared/cgi_main.h"

// It takes no form, so its body stays unread; an asset name is found among the fields that were
// read, also when a request holds more than the reader takes.
int main() {
  webexec::runCgiProgram("jtresdata", jtresdata::handleCgiRequest,
                         {webexec::RequestBody::ReadNone, webexec::OverLimit::Handle});
}
