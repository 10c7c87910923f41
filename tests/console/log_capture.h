// Collects the debug-log lines written while a test runs.
#pragma once

#include <string>
#include <vector>

#include "common/profile.h"

class LogCapture {
 public:
  LogCapture() {
    common::profile().logSink = [this](const std::string& line) { lines.push_back(line); };
  }
  ~LogCapture() { common::profile().logSink = nullptr; }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines;
};
