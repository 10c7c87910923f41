// A CGI process lives for one request and frees nothing worth returning to the system: its
// heap may grow in large steps and keep what it has, instead of mapping and unmapping every
// large text (a session file, a question set) anew.
#pragma once

namespace webexec {

void tuneHeapForOneRequest();

}  // namespace webexec
