// Debug log: secrets masked, the CGI line to the viewer window with the run id, no viewer no line.
#include "common/log.h"
#include "common/profile.h"
#include "platform/winmsg.h"
#include "tests/support/desktop.h"
#include "tests/support/log_capture.h"

#include <chrono>
#include <thread>

namespace common {
namespace {

namespace winmsg = platform::winmsg;

TEST(MaskSecretsTest, Cases) {
  const std::pair<std::string, std::string> cases[] = {
      {"doSrvGet(2) OK (5 bytes) http://h:8416/?mod=login&idx=P1&kvalid=abc123&uid=x",
       "doSrvGet(2) OK (5 bytes) http://h:8416/?mod=login&idx=P1&kvalid=***&uid=x"},
      {"      Data: idx=P1&kvalid=a%20b+c", "      Data: idx=P1&kvalid=***"},
      {"?kvalid=&x=1", "?kvalid=***&x=1"},
      {"kvalid=first kvalid=second", "kvalid=*** kvalid=***"},
      {"ErrCode: 404 for http://h/?KVALID=zz", "ErrCode: 404 for http://h/?KVALID=***"},
      {"{\"idx\":\"P1\",\"kvalid\":\"x\\\"y\",\"n\":1}", "{\"idx\":\"P1\",\"kvalid\":\"***\",\"n\":1}"},
      {"{\"kvalid\" : \"abc\"}", "{\"kvalid\" : \"***\"}"},
      {"xkvalid=keep&notkvalid=keep", "xkvalid=keep&notkvalid=keep"},
      {"kvalid is a word here", "kvalid is a word here"},
      {"", ""},
      {"kvalid", "kvalid"},
  };
  for (const auto& [line, masked] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(maskSecrets(line), masked);
  }
}

using LogSinkTest = testsupport::LogCapture;

TEST_F(LogSinkTest, ProfileSinkGetsTheMaskedLineUnchangedOtherwise) {
  doLog("Quill doSrvPost http://10.0.0.1:8416/?mod=save");
  doLog("      Data: kvalid=1234");
  const std::vector<std::string> expected = {"Quill doSrvPost http://10.0.0.1:8416/?mod=save", "      Data: kvalid=***"};
  EXPECT_EQ(lines(), expected);
}

// The viewer window is one per desktop; this test process gets a desktop of its own.
std::unique_ptr<winmsg::Window> openViewer() {
  testsupport::useOwnDesktop();
  return winmsg::Window::createNamed("TF_VorDebugger", "VorDebugger");
}

TEST(ViewerLogTest, CgiLinesCarryTheRunIdAndAZeroByte) {
  profile() = Profile{};
  auto viewer = openViewer();
  ASSERT_NE(viewer, nullptr);
  std::vector<winmsg::CopyData> received;
  std::thread reader([&] {
    for (int i = 0; i < 2; ++i) {
      viewer->receiveOne([&](const winmsg::CopyData& message) { received.push_back(message); }, 5000);
    }
  });
  doLog("getHash(1) Exception: boom");
  doLog("doSrvGet(2) OK (1 bytes) http://h/?kvalid=secret");
  reader.join();
  ASSERT_EQ(received.size(), 2u);
  const std::string& runId = logRunId();
  ASSERT_EQ(runId.size(), 10u);
  EXPECT_EQ(received[0].data, runId + " getHash(1) Exception: boom" + std::string(1, '\0'));
  EXPECT_EQ(received[1].data, runId + " doSrvGet(2) OK (1 bytes) http://h/?kvalid=***" + std::string(1, '\0'));
  for (const auto& message : received) {
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.dwData, 0u);
  }
}

// A line logged while no viewer runs is not kept for a viewer that opens later: the viewer's
// first message is the first line logged after it opened.
TEST(ViewerLogTest, WithoutAViewerTheLineIsDropped) {
  profile() = Profile{};
  testsupport::useOwnDesktop();
  ASSERT_EQ(winmsg::findWindow("TF_VorDebugger", "VorDebugger"), 0u);
  EXPECT_NO_THROW(doLog("a line for nobody"));

  auto viewer = openViewer();
  ASSERT_NE(viewer, nullptr);
  std::vector<std::string> received;
  const auto keep = [&](const winmsg::CopyData& message) { received.push_back(message.data); };
  EXPECT_FALSE(viewer->receiveOne(keep, 200));
  std::thread reader([&] { viewer->receiveOne(keep, 5000); });
  doLog("a line for the viewer");
  reader.join();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_NE(received[0].find("a line for the viewer"), std::string::npos);
}

}  // namespace
}  // namespace common
