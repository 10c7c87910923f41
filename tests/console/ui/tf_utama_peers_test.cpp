// The main window and other users of the PC: a boot status message forged by another user never
// reaches the window, and another user listening at the debug viewer's name gets no debug line
// and costs the window no wait.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>

#include "console/core/debug_sender.h"
#include "tests/console/support/event_pump.h"
#include "tests/console/ui/recording_window.h"
#include "tests/support/desktop.h"
#include "tests/support/other_user.h"
#include "tests/support/winmsg_peer.h"

namespace {

using console::testing::RecordingWindow;
using console::testing::pumpEventsUntil;
using console::testing::ScriptedPrompter;

// Fixture for tests that need a second user account on the same machine; each test also runs on
// its own desktop.
class MainWindowPeers : public testing::Test {
 protected:
  void SetUp() override {
    // An empty reason means another user is available; any other reason skips the test and is
    // reported with the skip.
    if (auto why = testsupport::otherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
    testsupport::useOwnDesktop();
  }
  ScriptedPrompter prompter;
};

TEST_F(MainWindowPeers, ForgedBootStatusIsRefused) {
  RecordingWindow window(prompter, console::testing::isolatedSettings());
  const auto handle = window.mainWindowHandle();
  // The lambda runs as the other user: it sends a copy-data message with id 200 to the main
  // window, waiting up to 3000 ms, and reports one line saying whether the send went through. The
  // length 9 takes the literal's terminating NUL too.
  testsupport::OtherUser forger([handle](int report) {
    const bool sent = platform::winmsg::sendCopyData(handle, 0, 200, std::string("16.6.6.6", 9), 3000);
    testsupport::reportLine(report, sent ? "delivered" : "refused");
  });
  std::string answer;
  // Events are pumped while waiting so that the window's thread could handle the message if it
  // were delivered; the wait ends at the first non-empty line or after 5000 ms.
  pumpEventsUntil([&] { return !(answer = forger.readLine(0)).empty(); }, 5000);
  EXPECT_EQ(answer, "refused");
  // An empty call list means the message handler never ran; on failure the recorded calls are
  // printed.
  EXPECT_TRUE(window.calls.isEmpty()) << window.calls.join("; ").toStdString();
}

TEST_F(MainWindowPeers, ViewerNameHeldByAnotherUserGetsNoLine) {
  RecordingWindow window(prompter, console::testing::isolatedSettings());
  // Debug lines are sent only while this box is checked.
  window.findChild<QCheckBox*>("cbxDebug")->setChecked(true);
  const QString caption = window.windowTitle();
  testsupport::OtherUser squatter([](int report) {
    // The other user takes the class and window name that the debug sender looks for; if it
    // cannot, it reports "name taken" and the assertion below fails.
    auto viewer = platform::winmsg::Window::createNamed("TF_VorDebugger", "VorDebugger");
    if (!viewer) return testsupport::reportLine(report, "name taken");
    testsupport::reportLine(report, "listening");
    // The listener reads its first watched descriptor for 1000 ms without answering, then reports
    // the byte count as "bytes N".
    testsupport::listenSilently(viewer->watchedFds()[0], report, std::chrono::milliseconds(1000));
  });
  ASSERT_EQ(squatter.readLine(), "listening");
  QElapsedTimer clock;
  clock.start();
  window.sendDebug("Quill jtProcLogin idx=P0001");
  // The send must return sooner than the sender's own viewer wait, so the foreign window cost the
  // window no wait at all.
  EXPECT_LT(clock.elapsed(), console::DebugSender::kViewerWaitMs) << "the window waited on the listener";
  EXPECT_EQ(squatter.readLine(), "bytes 0");
  // A deaf viewer of the same user changes the caption, as a test in the main window suite shows;
  // a foreign one must not.
  EXPECT_EQ(window.windowTitle(), caption) << "no viewer of ours is no failure";
}

}  // namespace
