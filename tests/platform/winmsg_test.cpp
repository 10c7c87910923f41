// Window messages: delivery, blocking until handled, finding windows by name, and absence.
#include "platform/winmsg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform::winmsg;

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
