// A debug viewer window for tests: collects the debug lines that reach it while a piece of the
// test runs (the viewer answers on its own thread, so the console's blocking sends return).
#pragma once

#include <QThread>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/winmsg.h"

namespace console::testing {

// Opens the viewer, runs `whileOpen`, keeps collecting for `ms` more milliseconds, and returns
// the lines received.
inline std::vector<platform::winmsg::CopyData> viewerLines(int ms, const std::function<void()>& whileOpen) {
  auto viewer = platform::winmsg::Window::createNamed("TF_VorDebugger", "VorDebugger");
  std::vector<platform::winmsg::CopyData> lines;
  std::atomic<bool> stop{false};
  std::thread receiver([&] {
    while (!stop) viewer->receiveOne([&](const platform::winmsg::CopyData& m) { lines.push_back(m); }, 50);
  });
  whileOpen();
  QThread::msleep(static_cast<unsigned long>(ms));
  stop = true;
  receiver.join();
  return lines;
}

}  // namespace console::testing
