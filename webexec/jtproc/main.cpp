// jtproc.cgi: delivers the exam to the participant's page, one request per process.
#include "webexec/jtproc/router.h"
#include "webexec/shared/cgi_main.h"

int main() { webexec::runCgiProgram("jtproc", jtproc::handleRequest); }
