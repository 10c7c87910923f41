// Window messages: delivery, blocking until handled, finding windows by name, absence, and
// peers that are of another user, silent or too long-winded.
#include "platform/winmsg.h"

#include "tests/support/desktop.h"
#include "tests/support/other_user.h"
#include "tests/support/winmsg_peer.h"

#include <gtest/gtest.h>


#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace platform::winmsg;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(WinMsg, SendWaitsUntilTheReceiverHasHandledTheMessage) {
  auto window = Window::create();
  ASSERT_TRUE(window);
  EXPECT_TRUE(isWindow(window->handle()));
  std::atomic<bool> handled{false};
  CopyData got;
  std::thread receiver([&] {
    // The isWindow probe above left an empty connection; it must be skipped, not delivered.
    window->receiveOne([&](const CopyData& m) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      got = m;
      handled = true;
    }, 5000);
  });
  std::string text("1192.168.0.7", 13);  // text plus its zero byte
  EXPECT_TRUE(sendCopyData(window->handle(), 42, 200, text));
  EXPECT_TRUE(handled.load());
  receiver.join();
  EXPECT_EQ(got.wParam, 42u);
  EXPECT_EQ(got.dwData, 200u);
  EXPECT_EQ(got.data, text);
}

TEST(WinMsg, LargeMessagesArriveWhole) {
  auto window = Window::create();
  ASSERT_TRUE(window);
  std::string big(1 << 20, 'x');
  big[12345] = '\0';
  std::string got;
  std::thread receiver([&] { window->receiveOne([&](const CopyData& m) { got = m.data; }, 5000); });
  EXPECT_TRUE(sendCopyData(window->handle(), 0, 0, big));
  receiver.join();
  EXPECT_EQ(got, big);
}

TEST(WinMsg, NamedWindowsAreFoundByClassAndCaptionOnly) {
  EXPECT_EQ(findWindow("TF_TestViewer", "TestViewer"), 0u);
  auto window = Window::createNamed("TF_TestViewer", "TestViewer");
  ASSERT_TRUE(window);
  EXPECT_EQ(findWindow("TF_TestViewer", "TestViewer"), window->handle());
  EXPECT_EQ(findWindow("TF_TestViewer", "Other"), 0u);
  EXPECT_FALSE(Window::createNamed("TF_TestViewer", "TestViewer")) << "a second window of that name";
  window.reset();
  EXPECT_EQ(findWindow("TF_TestViewer", "TestViewer"), 0u);
}

TEST(WinMsg, SendingToNoWindowFailsAtOnce) {
  EXPECT_FALSE(sendCopyData(0, 0, 0, "x"));
  auto window = Window::create();
  Handle gone = window->handle();
  window.reset();
  EXPECT_FALSE(isWindow(gone));
  EXPECT_FALSE(sendCopyData(gone, 0, 0, "x"));
}

TEST(WinMsg, ReceiveTimesOutWithoutMessages) {
  auto window = Window::create();
  EXPECT_FALSE(window->receiveOne([](const CopyData&) { FAIL(); }, 50));
}

TEST(WinMsg, SendTellsWhyItFailed) {
  auto window = Window::create();
  window->setMaxMessageSize(100);
  struct Case {
    const char* name;
    std::size_t size;
    SendResult expected;
  };
  const Case cases[] = {
      {"at the limit", 100, SendResult::Delivered},
      {"over the limit: dropped unread", 101, SendResult::Broken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::thread receiver([&] { window->receiveOne([](const CopyData&) {}, 1000); });
    EXPECT_EQ(trySendCopyData(window->handle(), 0, 0, std::string(c.size, 'x'), 2000), c.expected);
    receiver.join();
  }
  // Nobody serves the window: the sender gives up after its wait, while a post is handed over
  // at once and handled when the window is served.
  const auto start = Clock::now();
  EXPECT_EQ(trySendCopyData(window->handle(), 0, 0, "x", 100), SendResult::NotAnswered);
  EXPECT_LT(Clock::now() - start, 2s);
  const auto postStart = Clock::now();
  EXPECT_EQ(postCopyData(window->handle(), 0, 7, "posted", 5000), SendResult::Delivered);
  EXPECT_LT(Clock::now() - postStart, 1s) << "the post waited for the handler";
  // Both reach the handler in turn: the sender that gave up only stopped waiting.
  std::vector<std::string> got;
  while (window->receiveOne([&](const CopyData& m) { got.push_back(m.data); }, 200)) {
  }
  EXPECT_EQ(got, (std::vector<std::string>{"x", "posted"}));
}

// Silent connections of the window's own user neither hold it nor pile up: the oldest make room
// for newer ones, a good sender still gets through at once, and the rest are dropped in time.
TEST(WinMsg, SilentConnectionsHoldNobody) {
  auto window = Window::create();
  std::vector<platform::UniqueFd> silent;
  for (int i = 0; i < 40; ++i) silent.push_back(testsupport::silentConnection(window->handle()));
  for (const auto& fd : silent) ASSERT_TRUE(fd.valid());
  std::atomic<bool> sent{false};
  std::thread sender([&] { sent = sendCopyData(window->handle(), 0, 200, "1192.168.0.9", 5000); });
  std::string got;
  const auto start = Clock::now();
  while (got.empty() && Clock::now() - start < 3s) window->receiveOne([&](const CopyData& m) { got = m.data; }, 100);
  sender.join();
  EXPECT_EQ(got, "1192.168.0.9");
  EXPECT_TRUE(sent.load());
  EXPECT_LT(Clock::now() - start, 2s) << "the silent ones held the window";
  EXPECT_LE(window->watchedFds().size(), 1 + Window::kMaxConnections);
  EXPECT_TRUE(testsupport::closedByPeer(silent.front().get(), 0)) << "the oldest made room";

  // After the delivery time every silent connection is closed.
  window->receiveOne([](const CopyData&) {}, static_cast<int>((Window::kDeliveryTime + 1s).count()));
  EXPECT_EQ(window->watchedFds().size(), 1u);
  for (const auto& fd : silent) EXPECT_TRUE(testsupport::closedByPeer(fd.get(), 1000));
}

// Another user listening under a window's name is no window: a sender delivers nothing to it,
// not even the message's size, and does not wait on it.
TEST(WinMsgOtherUser, ListenerOfAnotherUserGetsNothing) {
  if (auto why = testsupport::otherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  testsupport::useOwnDesktop();
  testsupport::OtherUser squatter([](int report) {
    auto window = Window::createNamed("TF_TestViewer", "Squatted");
    if (!window) return testsupport::reportLine(report, "name taken");
    testsupport::reportLine(report, "listening");
    testsupport::listenSilently(window->watchedFds()[0], report, 1500ms);
  });
  ASSERT_EQ(squatter.readLine(), "listening");
  const Handle handle = handleForName("TF_TestViewer", "Squatted");
  EXPECT_EQ(findWindow("TF_TestViewer", "Squatted"), 0u);
  EXPECT_FALSE(isWindow(handle));
  const auto start = Clock::now();
  EXPECT_EQ(trySendCopyData(handle, 0, 0, "?mod=exam&param=ticket&token=secret", 5000), SendResult::NoWindow);
  EXPECT_LT(Clock::now() - start, 1s) << "the sender waited on the listener";
  EXPECT_EQ(squatter.readLine(), "bytes 0");
}

// A sender of another user is closed unread, its silent connections too, so they neither reach
// the handler nor take a place among the open connections.
TEST(WinMsgOtherUser, SenderOfAnotherUserIsRefused) {
  if (auto why = testsupport::otherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  auto window = Window::create();
  const Handle handle = window->handle();
  testsupport::OtherUser forger([handle](int report) {
    const SendResult forged = trySendCopyData(handle, 0, 200, std::string("16.6.6.6", 9), 3000);
    testsupport::reportLine(report, forged == SendResult::Broken ? "refused" : "result " + std::to_string(int(forged)));
    std::vector<platform::UniqueFd> silent;
    for (int i = 0; i < 20; ++i) silent.push_back(testsupport::silentConnection(handle));
    testsupport::reportLine(report, "holding");
    ::pause();
  });
  std::vector<std::string> lines;
  std::vector<CopyData> handled;
  const auto start = Clock::now();
  while (lines.size() < 2 && Clock::now() - start < 5s) {
    window->receiveOne([&](const CopyData& m) { handled.push_back(m); }, 20);
    if (std::string line = forger.readLine(0); !line.empty()) lines.push_back(line);
  }
  window->receiveOne([&](const CopyData& m) { handled.push_back(m); }, 100);
  EXPECT_EQ(lines, (std::vector<std::string>{"refused", "holding"}));
  EXPECT_TRUE(handled.empty());
  EXPECT_EQ(window->watchedFds().size(), 1u) << "connections of another user stay open";
}
