// The debug viewer prints what the CGI debug log sends, one line per message, without the zero byte.
#include "common/log.h"
#include "common/profile.h"
#include "tests/support/desktop.h"
#include "tools/vordebugger/viewer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace {

TEST(ViewerTest, PrintsEachDebugLineOnItsOwnLine) {
  testsupport::useOwnDesktop();
  auto window = platform::winmsg::Window::createNamed(vordebugger::kViewerClass, vordebugger::kViewerCaption);
  ASSERT_NE(window, nullptr);
  std::ostringstream out;
  std::atomic<bool> stop{false};
  // printLines runs on its own thread until stop is set. It is started before anything is logged
  // so that both messages find it listening.
  std::thread viewer([&] { vordebugger::printLines(*window, out, stop); });

  common::profile() = common::Profile{};
  common::doLog("first line");
  common::doLog("second ?kvalid=hidden");
  // stop is set only after both doLog calls return, and the expectation after join needs both
  // lines already printed by then.
  stop = true;
  viewer.join();

  const std::string id = common::logRunId();
  // Each line is the run id, a space and the message. The kvalid value is masked as ***.
  EXPECT_EQ(out.str(), id + " first line\n" + id + " second ?kvalid=***\n");
}

TEST(ViewerTest, LineStopsAtTheFirstZeroByte) {
  platform::winmsg::CopyData message;
  // The explicit length 5 keeps the trailing zero byte in data, and lineOf ends the line there.
  message.data = std::string("text\0", 5);
  EXPECT_EQ(vordebugger::lineOf(message), "text");
  message.data = "no zero";
  EXPECT_EQ(vordebugger::lineOf(message), "no zero");
}

}  // namespace
