// Turning the Qt event loop in a test while something happens elsewhere (a thread, a child
// process, a socket): until a condition holds or a time has passed.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

namespace console::testing {

// Runs the event loop until `done` or `ms` have passed; the time it took.
template <typename Done>
qint64 pumpEventsUntil(Done done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return clock.elapsed();
}

// Runs the event loop for `ms`.
inline void pumpEvents(int ms) {
  pumpEventsUntil([] { return false; }, ms);
}

}  // namespace console::testing
