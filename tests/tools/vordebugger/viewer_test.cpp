// The debug viewer prints what the CGI debug log sends, one line per message, without the zero byte.
#include "common/log.h"
#include "common/profile.h"
#include "tools/vordebugger/viewer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace {

TEST(ViewerTest, PrintsEachDebugLineOnItsOwnLine) {
  // The window name is one per machine; another test program may hold it for a moment.
  std::unique_ptr<platform::winmsg::Window> window;
  for (int attempt = 0; attempt < 200 && !window; ++attempt) {
    window = platform::winmsg::Window::createNamed(vordebugger::kViewerClass, vordebugger::kViewerCaption);
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(window, nullptr);
  std::ostringstream out;
  std::atomic<bool> stop{false};
  std::thread viewer([&] { vordebugger::printLines(*window, out, stop); });

  common::profile() = common::Profile{};
  common::doLog("first line");
  common::doLog("second ?kvalid=hidden");
  stop = true;
  viewer.join();

  const std::string id = common::logRunId();
  EXPECT_EQ(out.str(), id + " first line\n" + id + " second ?kvalid=***\n");
}

TEST(ViewerTest, LineStopsAtTheFirstZeroByte) {
  platform::winmsg::CopyData message;
  message.data = std::string("text\0", 5);
  EXPECT_EQ(vordebugger::lineOf(message), "text");
  message.data = "no zero";
  EXPECT_EQ(vordebugger::lineOf(message), "no zero");
}

}  // namespace
