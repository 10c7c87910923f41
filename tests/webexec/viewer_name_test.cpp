// A page step and whoever listens at the debug viewer's name: another user's listener gets none
// of the step's lines, and neither it nor a viewer of the same user that never answers costs
// the step any time.
#include "platform/winmsg.h"
#include "tests/support/desktop.h"
#include "tests/support/other_user.h"
#include "tests/support/web_root.h"
#include "tests/support/winmsg_peer.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <chrono>
#include <iostream>
#include <vector>

using namespace testsupport;
using Clock = std::chrono::steady_clock;

namespace {

constexpr char kViewerClass[] = "TF_VorDebugger";
constexpr char kViewerCaption[] = "VorDebugger";

class ViewerName : public ::testing::Test {
 protected:
  void SetUp() override {
    useOwnDesktop();
    root.writeIdentCache("TUK Satu", "sitekey", "127.0.0.1:1", "web");
  }

  // The median time of a few identity steps, run directly as the web server runs them.
  double identStepMs() {
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
      CgiCall call;
      call.query = "mod=ident";
      call.extraEnv["OVL_DESKTOP"] = std::getenv("OVL_DESKTOP");
      const auto start = Clock::now();
      const CgiResult reply = root.runCgi("jtproc.cgi", call);
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      EXPECT_EQ(reply.status, 200);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }

  TempWebRoot root;
};

TEST_F(ViewerName, SilentViewerOfTheSameUserCostsNothing) {
  const double alone = identStepMs();
  auto silentViewer = platform::winmsg::Window::createNamed(kViewerClass, kViewerCaption);
  ASSERT_NE(silentViewer, nullptr);
  const double withSilentViewer = identStepMs();
  std::cout << "ident step: " << alone << " ms alone, " << withSilentViewer << " ms with a silent viewer\n";
  EXPECT_LT(withSilentViewer - alone, 500) << "the step waited on the viewer";
}

TEST_F(ViewerName, ListenerOfAnotherUserGetsNothingAndCostsNothing) {
  if (auto why = otherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const double alone = identStepMs();
  OtherUser squatter([](int report) {
    auto window = platform::winmsg::Window::createNamed(kViewerClass, kViewerCaption);
    if (!window) return reportLine(report, "name taken");
    reportLine(report, "listening");
    listenSilently(window->watchedFds()[0], report, std::chrono::seconds(3));
  });
  ASSERT_EQ(squatter.readLine(), "listening");
  const double withSquatter = identStepMs();
  std::cout << "ident step: " << alone << " ms alone, " << withSquatter << " ms with another user's listener\n";
  EXPECT_LT(withSquatter - alone, 500) << "the step waited on the listener";
  EXPECT_EQ(squatter.readLine(), "bytes 0");
}

}  // namespace
