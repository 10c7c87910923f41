// The boot status message: one per read request, to the console's window, in order and without
// holding the read; reads go on when the window is gone or busy; no console, no service.
#include "tftpd/boot_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "test_support.h"
#include "tftp_test_client.h"

namespace tftpd {
namespace {

using namespace std::chrono_literals;
namespace winmsg = platform::winmsg;

TEST(BootStatusMessage, GrantedAndRefusedReadsReachTheConsoleWindowWithoutWaitingForIt) {
  testsupport::TempFolder folder;
  std::string content = test::patternBytes(3000);
  folder.write("pxe/pxelinux.0", content);
  folder.write("pxe/default", "DEFAULT local\n");
  auto console = winmsg::Window::create();
  ASSERT_TRUE(console);
  BootServer server(console->handle(), folder.path() / "pxe", test::loopbackSettings());
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;
  ASSERT_TRUE(server.serving());

  // The console holds the first message until every read below has been answered.
  std::mutex mutex;
  std::condition_variable readsDone;
  bool done = false;
  std::vector<winmsg::CopyData> messages;
  std::thread consoleThread([&] {
    for (int i = 0; i < 4; ++i) {
      console->receiveOne([&](const winmsg::CopyData& m) {
        if (messages.empty()) {
          std::unique_lock lock(mutex);
          readsDone.wait_for(lock, 4s, [&] { return done; });
        }
        messages.push_back(m);
      }, 5000);
    }
  });
  test::ClientResult granted = test::fetch(server.port(), {.fileName = "pxelinux.0"});
  test::ClientResult config = test::fetch(server.port(), {.fileName = "pxelinux.cfg/01-00-11-22-33-44-55"});
  test::ClientResult missing = test::fetch(server.port(), {.fileName = "boot/missing"});
  test::ClientResult empty = test::fetch(server.port(), {.fileName = ""});
  {
    std::lock_guard lock(mutex);
    done = true;
    EXPECT_TRUE(messages.empty()) << "the reads were answered only after the console had taken a message";
  }
  readsDone.notify_all();
  consoleThread.join();

  EXPECT_EQ(granted.data, content);
  EXPECT_EQ(config.data, "DEFAULT local\n");
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(missing.error->second, "Access to boot\\missing denied");
  ASSERT_TRUE(empty.error);
  EXPECT_EQ(empty.error->second, "Access to  denied");

  const std::string expected[] = {"1127.0.0.1", "1127.0.0.1", "2127.0.0.1", "2127.0.0.1"};
  ASSERT_EQ(messages.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(messages[i].dwData, 200u);
    EXPECT_NE(messages[i].wParam, 0u) << "the server's own window handle";
    EXPECT_EQ(messages[i].data, expected[i] + '\0') << "cbData is the text's length + 1";
    EXPECT_EQ(messages[i].data.size(), expected[i].size() + 1);
  }
}

TEST(BootStatusMessage, ReadsAreServedAfterTheConsoleWindowHasGone) {
  testsupport::TempFolder folder;
  folder.write("pxe/pxelinux.0", "boot");
  auto console = winmsg::Window::create();
  ASSERT_TRUE(console);
  winmsg::Handle gone = console->handle();
  console.reset();
  BootServer server(gone, folder.path() / "pxe", test::loopbackSettings());
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;
  EXPECT_EQ(test::fetch(server.port(), {.fileName = "pxelinux.0"}).data, "boot");
  EXPECT_TRUE(test::fetch(server.port(), {.fileName = "nothere"}).error);
}

TEST(BootStatusMessage, ABusyConsoleDoesNotDelayTheBootFiles) {
  testsupport::TempFolder folder;
  folder.write("pxe/pxelinux.0", test::patternBytes(2000));
  // The console's window thread is held up: its handler takes the first message and does not
  // return until the test ends, so no send is ever answered.
  auto console = winmsg::Window::create();
  ASSERT_TRUE(console);
  std::atomic<bool> stop{false};
  std::atomic<int> accepted{0};
  std::thread busyConsole([&] {
    while (!stop) {
      console->receiveOne([&](const winmsg::CopyData&) {
        ++accepted;
        while (!stop) std::this_thread::sleep_for(20ms);
      }, 20);
    }
  });
  {
    BootServer server(console->handle(), folder.path() / "pxe", test::loopbackSettings());
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    // Four clients one after another, as PXE clients that start together are taken by the listener.
    std::vector<double> firstPacketMs;
    for (int client = 0; client < 4; ++client) {
      test::ClientResult result = test::fetch(server.port(), {.fileName = "pxelinux.0"});
      EXPECT_TRUE(result.complete);
      firstPacketMs.push_back(std::chrono::duration<double, std::milli>(result.firstReply).count());
      EXPECT_LT(result.firstReply, 1s) << "client " << client << " waited for the console";
    }
    // The status goes out on the server's own sender thread, so it may reach the console only
    // after the last transfer has ended: wait for it, bounded.
    for (int waited = 0; accepted == 0 && waited < 250; ++waited) std::this_thread::sleep_for(20ms);
    EXPECT_GE(accepted, 1) << "the status went to the busy console";
    std::string figures;
    for (double ms : firstPacketMs) figures += std::to_string(ms) + " ";
    RecordProperty("first_packet_ms", figures);
    std::cout << "first packet after (ms), console busy: " << figures << "\n";
    // The sender gives up on the console after its wait; the server then stops at once.
  }
  stop = true;
  busyConsole.join();
}

TEST(BootStatusMessage, WithoutAConsoleNothingIsServed) {
  testsupport::TempFolder folder;
  BootServer server(0, folder.path(), test::loopbackSettings());
  std::string error;
  EXPECT_TRUE(server.start(error));
  EXPECT_FALSE(server.serving());
}

TEST(BootServer, APortInUseIsReported) {
  auto console = winmsg::Window::create();
  testsupport::TempFolder folder;
  BootServer first(console->handle(), folder.path(), test::loopbackSettings());
  std::string error;
  ASSERT_TRUE(first.start(error));
  Settings same = test::loopbackSettings();
  same.port = first.port();
  BootServer second(console->handle(), folder.path(), same);
  EXPECT_FALSE(second.start(error));
  EXPECT_NE(error.find("cannot bind UDP port"), std::string::npos) << error;
  EXPECT_FALSE(second.serving());
}

}  // namespace
}  // namespace tftpd
