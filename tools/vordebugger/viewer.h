// The debug viewer's loop: each WM_COPYDATA text that reaches the window becomes one output line.
#pragma once

#include "platform/winmsg.h"

#include <atomic>
#include <ostream>
#include <string>

namespace vordebugger {

inline constexpr const char* kViewerClass = "TF_VorDebugger";
inline constexpr const char* kViewerCaption = "VorDebugger";

// The text of one message: its bytes up to the first zero byte (senders add one at the end).
std::string lineOf(const platform::winmsg::CopyData& message);

// Prints every message's line to `out`, flushed at once, until `stop` turns true and the
// messages already waiting are printed.
void printLines(platform::winmsg::Window& window, std::ostream& out, const std::atomic<bool>& stop);

}  // namespace vordebugger
