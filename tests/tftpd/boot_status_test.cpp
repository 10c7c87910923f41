// The boot status message: one per read request, to the console's window, sent before the
// transfer starts and waited for; reads go on when the window is gone; no console, no service.
#include "tftpd/boot_server.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "test_support.h"
#include "tftp_test_client.h"

namespace tftpd {
namespace {

using namespace std::chrono_literals;
namespace winmsg = platform::winmsg;

Settings loopbackSettings() {
  Settings settings;
  settings.port = 0;
  settings.bindAddress = INADDR_LOOPBACK;
  return settings;
}

TEST(BootStatusMessage, GrantedAndRefusedReadsReachTheConsoleWindow) {
  test::TempFolder folder;
  std::string content = test::patternBytes(3000);
  folder.write("pxe/pxelinux.0", content);
  folder.write("pxe/default", "DEFAULT local\n");
  auto console = winmsg::Window::create();
  ASSERT_TRUE(console);
  BootServer server(console->handle(), folder.path() / "pxe", loopbackSettings());
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;
  ASSERT_TRUE(server.serving());

  std::vector<winmsg::CopyData> messages;
  std::chrono::steady_clock::time_point firstHandled;
  std::thread consoleThread([&] {
    for (int i = 0; i < 4; ++i) {
      console->receiveOne([&](const winmsg::CopyData& m) {
        if (messages.empty()) {
          std::this_thread::sleep_for(300ms);  // a slow console: the transfer must wait for it
          firstHandled = std::chrono::steady_clock::now();
        }
        messages.push_back(m);
      }, 5000);
    }
  });
  auto requested = std::chrono::steady_clock::now();
  test::ClientResult granted = test::fetch(server.port(), {.fileName = "pxelinux.0"});
  auto received = std::chrono::steady_clock::now();
  test::ClientResult config = test::fetch(server.port(), {.fileName = "pxelinux.cfg/01-00-11-22-33-44-55"});
  test::ClientResult missing = test::fetch(server.port(), {.fileName = "boot/missing"});
  test::ClientResult empty = test::fetch(server.port(), {.fileName = ""});
  consoleThread.join();

  EXPECT_EQ(granted.data, content);
  EXPECT_GE(received - requested, 300ms) << "the file went out before the console had handled the message";
  EXPECT_LE(firstHandled, received);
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
  test::TempFolder folder;
  folder.write("pxe/pxelinux.0", "boot");
  auto console = winmsg::Window::create();
  ASSERT_TRUE(console);
  winmsg::Handle gone = console->handle();
  console.reset();
  BootServer server(gone, folder.path() / "pxe", loopbackSettings());
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;
  EXPECT_EQ(test::fetch(server.port(), {.fileName = "pxelinux.0"}).data, "boot");
  EXPECT_TRUE(test::fetch(server.port(), {.fileName = "nothere"}).error);
}

TEST(BootStatusMessage, WithoutAConsoleNothingIsServed) {
  test::TempFolder folder;
  BootServer server(0, folder.path(), loopbackSettings());
  std::string error;
  EXPECT_TRUE(server.start(error));
  EXPECT_FALSE(server.serving());
}

TEST(BootServer, APortInUseIsReported) {
  auto console = winmsg::Window::create();
  test::TempFolder folder;
  BootServer first(console->handle(), folder.path(), loopbackSettings());
  std::string error;
  ASSERT_TRUE(first.start(error));
  Settings same = loopbackSettings();
  same.port = first.port();
  BootServer second(console->handle(), folder.path(), same);
  EXPECT_FALSE(second.start(error));
  EXPECT_NE(error.find("cannot bind UDP port"), std::string::npos) << error;
  EXPECT_FALSE(second.serving());
}

}  // namespace
}  // namespace tftpd
