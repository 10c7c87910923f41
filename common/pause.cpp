// The real wait between tries.
#include "common/pause.h"

#include <thread>

namespace common {

void sleepPause(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

}  // namespace common
