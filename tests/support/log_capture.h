// Test fixture: runs each test with a fresh CGI or console profile whose log lines are collected.
#pragma once

#include "common/profile.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class LogCapture : public ::testing::Test {
 protected:
  void SetUp() override { useProfile(false); }
  void TearDown() override { common::profile() = common::Profile{}; }

  // Starts over with the console's or the CGI programs' profile, lines captured.
  void useProfile(bool console) {
    common::profile() = common::Profile{};
    common::profile().console = console;
    common::profile().logSink = [this](const std::string& line) {
      std::lock_guard<std::mutex> hold(m_lock);
      m_lines.push_back(line);
    };
    clearLines();
  }

  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_lines;
  }
  // True when a captured line contains `part`.
  bool logged(const std::string& part) {
    for (const std::string& line : lines())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  void clearLines() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_lines.clear();
  }

 private:
  std::mutex m_lock;
  std::vector<std::string> m_lines;
};

}  // namespace testsupport
