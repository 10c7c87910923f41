// The queue of boot status messages: posting never waits for the console, messages go out in
// order, and a console that takes nothing costs the oldest messages (counted and logged), never
// the server's time or memory.
#include "tftpd/status_sender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace tftpd {
namespace {

using namespace std::chrono_literals;

// A console whose sends are recorded and can be held up until released.
struct FakeConsole {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> taken;
  bool held = false;
  bool inSend = false;

  bool send(const std::string& message) {
    std::unique_lock lock(mutex);
    inSend = true;
    changed.notify_all();
    changed.wait(lock, [this] { return !held; });
    taken.push_back(message);
    inSend = false;
    changed.notify_all();
    return true;
  }
  void release() {
    std::lock_guard lock(mutex);
    held = false;
    changed.notify_all();
  }
  // Waits until `count` messages were taken (or 5 s passed).
  std::vector<std::string> waitFor(std::size_t count) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, 5s, [&] { return taken.size() >= count; });
    return taken;
  }
};

TEST(StatusSender, DeliversMessagesInTheirOrder) {
  FakeConsole console;
  StatusSender sender([&](const std::string& m) { return console.send(m); }, {});
  for (std::string m : {"1a", "2b", "1c"}) sender.post(m);
  EXPECT_EQ(console.waitFor(3), (std::vector<std::string>{"1a", "2b", "1c"}));
  EXPECT_EQ(sender.dropped(), 0u);
}

TEST(StatusSender, AConsoleThatTakesNothingCostsTheOldestMessagesNotTheCallersTime) {
  FakeConsole console;
  console.held = true;
  std::vector<std::string> log;
  std::mutex logMutex;
  {
    StatusSender sender([&](const std::string& m) { return console.send(m); },
                        [&](const std::string& line) {
                          std::lock_guard lock(logMutex);
                          log.push_back(line);
                        },
                        3);
    sender.post("m0");
    {
      std::unique_lock lock(console.mutex);
      ASSERT_TRUE(console.changed.wait_for(lock, 5s, [&] { return console.inSend; }));
    }
    // m0 is with the console; m1..m10 queue behind it, three at most.
    auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= 10; ++i) sender.post("m" + std::to_string(i));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "posting waited for the console";
    EXPECT_EQ(sender.dropped(), 7u);
    console.release();
    EXPECT_EQ(console.waitFor(4), (std::vector<std::string>{"m0", "m8", "m9", "m10"}));
  }
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("7 boot status messages dropped"), std::string::npos) << log[0];
}

}  // namespace
}  // namespace tftpd
