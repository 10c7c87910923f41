// A server program for tests of the DHCP and boot file server controls: records what it is asked
// to start and whether it was terminated; "ends by itself" is a flag the test sets.
#pragma once

#include <stdexcept>

#include "console/core/server_process.h"

namespace console::testing {

class FakeChild : public ServerProcess {
 public:
  void start(const QString& program, const QStringList& arguments) override {
    if (failStart) throw std::runtime_error("cannot start");
    this->program = program;
    this->arguments = arguments;
    alive = true;
    ++starts;
  }
  bool running() override { return alive; }
  void terminate() override {
    alive = false;
    ++terminations;
  }
  QString program;
  QStringList arguments;
  bool alive = false;
  bool failStart = false;
  int starts = 0;
  int terminations = 0;
};

}  // namespace console::testing
