// The console's message endpoint on the GUI thread: silent connections of the console's user
// do not stop its event loop, and another user's messages never reach the handler.
#include "console/core/message_endpoint.h"

#include "tests/console/support/event_pump.h"
#include "tests/support/other_user.h"
#include "tests/support/winmsg_peer.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using platform::winmsg::CopyData;
using platform::winmsg::Window;

using console::testing::pumpEvents;
using console::testing::pumpEventsUntil;

// A loop held by a silent connection would be held for the whole delivery time: half of it is a
// bound that a loop that turns meets even on a busy machine.
constexpr int kHeldBound = static_cast<int>(Window::kDeliveryTime.count()) / 2;

struct Endpoint {
  Endpoint() : endpoint(Window::create(), [this](const CopyData& m) { received.push_back(m.data); }) {}
  std::vector<std::string> received;
  console::MessageEndpoint endpoint;
};

TEST(MessageEndpoint, SilentConnectionsDoNotStopTheEventLoop) {
  Endpoint e;
  std::vector<platform::UniqueFd> silent;
  for (int i = 0; i < 40; ++i) silent.push_back(testsupport::silentConnection(e.endpoint.handle()));
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(10);
  const qint64 turned = pumpEventsUntil([&] { return ticks >= 10; }, kHeldBound);
  EXPECT_GE(ticks, 10) << "the event loop was held (" << turned << " ms for " << ticks << " turns)";

  // A good sender among them gets its message handled at once.
  std::atomic<bool> sent{false};
  std::thread sender([&] { sent = platform::winmsg::sendCopyData(e.endpoint.handle(), 0, 200, "1192.168.0.9"); });
  const qint64 took = pumpEventsUntil([&] { return sent.load(); }, 5000);
  sender.join();
  EXPECT_TRUE(sent.load());
  EXPECT_LT(took, kHeldBound);
  EXPECT_EQ(e.received, std::vector<std::string>{"1192.168.0.9"});

  // They are dropped after the delivery time, without anybody sending anything.
  pumpEvents(static_cast<int>(Window::kDeliveryTime.count()) + 1000);
  for (const auto& fd : silent) EXPECT_TRUE(testsupport::closedByPeer(fd.get(), 0));
}

TEST(MessageEndpoint, MessagesOfAnotherUserAreRefused) {
  if (auto why = testsupport::otherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  Endpoint e;
  const auto handle = e.endpoint.handle();
  testsupport::OtherUser forger([handle](int report) {
    std::vector<platform::UniqueFd> silent;
    for (int i = 0; i < 40; ++i) silent.push_back(testsupport::silentConnection(handle));
    const bool forged = platform::winmsg::sendCopyData(handle, 0, 200, std::string("16.6.6.6", 9), 3000);
    testsupport::reportLine(report, forged ? "delivered" : "refused");
    ::pause();
  });
  std::string answer;
  pumpEventsUntil([&] { return !(answer = forger.readLine(0)).empty(); }, 5000);
  EXPECT_EQ(answer, "refused");
  std::atomic<bool> sent{false};
  std::thread sender([&] { sent = platform::winmsg::sendCopyData(handle, 0, 200, "1192.168.0.9"); });
  const qint64 took = pumpEventsUntil([&] { return sent.load(); }, 5000);
  sender.join();
  EXPECT_LT(took, kHeldBound);
  EXPECT_EQ(e.received, std::vector<std::string>{"1192.168.0.9"});
}

}  // namespace
