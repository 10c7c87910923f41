// The real wait between tries, which the calling thread's abort cuts short.
#include "common/pause.h"

#include "common/http_abort.h"

namespace common {

void sleepPause(std::chrono::milliseconds time) { HttpAbort::pauseThisThread(time); }

}  // namespace common
