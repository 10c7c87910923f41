// vordebugger: opens the debug viewer window and prints each debug line to standard output
// until SIGTERM or SIGINT.
#include "tools/vordebugger/viewer.h"

#include <signal.h>

#include <iostream>

namespace {

std::atomic<bool> g_stop{false};

void requestStop(int) {
  g_stop = true;
}

}  // namespace

int main() {
  struct sigaction action {};
  action.sa_handler = requestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  auto window = platform::winmsg::Window::createNamed(vordebugger::kViewerClass, vordebugger::kViewerCaption);
  if (!window) {
    std::cerr << "vordebugger: another viewer window is open already\n";
    return 1;
  }
  vordebugger::printLines(*window, std::cout, g_stop);
  return 0;
}
