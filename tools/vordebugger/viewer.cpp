// The debug viewer's loop: waits for messages in short steps so that a stop request is seen soon.
#include "tools/vordebugger/viewer.h"

namespace vordebugger {

std::string lineOf(const platform::winmsg::CopyData& message) {
  return message.data.substr(0, message.data.find('\0'));
}

void printLines(platform::winmsg::Window& window, std::ostream& out, const std::atomic<bool>& stop) {
  while (!stop) {
    window.receiveOne([&out](const platform::winmsg::CopyData& message) { out << lineOf(message) << std::endl; }, 200);
  }
}

}  // namespace vordebugger
