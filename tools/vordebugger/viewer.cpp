// The debug viewer's loop: waits for messages in short steps so that a stop request is seen soon.
#include "tools/vordebugger/viewer.h"

namespace vordebugger {

std::string lineOf(const platform::winmsg::CopyData& message) {
  return message.data.substr(0, message.data.find('\0'));
}

void printLines(platform::winmsg::Window& window, std::ostream& out, const std::atomic<bool>& stop) {
  const auto print = [&out](const platform::winmsg::CopyData& message) { out << lineOf(message) << std::endl; };
  while (!stop) window.receiveOne(print, 200);
  // Senders do not wait for the viewer, so lines may still be queued: they are printed too.
  while (window.receiveOne(print, 0)) {
  }
}

}  // namespace vordebugger
