// How a loop that tries again waits between its tries: the real sleep, or one a test gives that
// only records the waits, so that a test of three tries does not sit through them.
#pragma once

#include <chrono>
#include <functional>

namespace common {

using Pause = std::function<void(std::chrono::milliseconds)>;

// The real wait: this thread sleeps. On a thread bound to a common::HttpAbort (a console thread
// that may be stopped) the wait ends at once when that abort is raised.
void sleepPause(std::chrono::milliseconds time);

}  // namespace common
