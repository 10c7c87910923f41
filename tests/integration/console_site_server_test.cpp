// The console as a real process against a site exam server that misbehaves at switch-on: one that
// accepts the site configuration fetch and never answers (the window, discovery and the close
// must not wait for it), and one whose site values would break the lines of ident.cache.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <boost/json.hpp>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "common/encode.h"
#include "common/envelope.h"
#include "common/keys.h"
#include "tests/integration/console_process.h"
#include "tests/support/files.h"
#include "tests/support/http_client.h"
#include "tests/support/lighttpd.h"
#include "tests/support/network_namespace.h"
#include "tests/support/participant.h"
#include "tests/support/process.h"

namespace {

using namespace consoletest;
using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A TCP listener on loopback that takes connections and never says a word.
class SilentServer {
 public:
  SilentServer() : m_listen(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(m_listen.get(), reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(m_listen.get(), 8) != 0 ||
        ::getsockname(m_listen.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    m_port = ntohs(address.sin_port);
  }
  int port() const { return m_port; }

  // Takes the next connection within `waitMs` and returns the request head it sent, empty when
  // none came.
  std::string takeRequest(int waitMs) {
    pollfd pending{m_listen.get(), POLLIN, 0};
    if (::poll(&pending, 1, waitMs) != 1) return {};
    platform::UniqueFd peer(::accept4(m_listen.get(), nullptr, nullptr, SOCK_CLOEXEC));
    std::string head;
    pollfd readable{peer.get(), POLLIN, 0};
    while (head.find("\r\n\r\n") == std::string::npos && ::poll(&readable, 1, 2000) == 1) {
      char buffer[1024];
      const ssize_t size = ::recv(peer.get(), buffer, sizeof buffer, 0);
      if (size <= 0) break;
      head.append(buffer, static_cast<std::size_t>(size));
    }
    m_held.push_back(std::move(peer));  // held open, unanswered
    return head;
  }

 private:
  platform::UniqueFd m_listen;
  int m_port = 0;
  std::vector<platform::UniqueFd> m_held;
};

TEST_F(ConsoleProcess, AHungSiteServerAtSwitchOnLeavesDiscoveryTheWindowAndTheCloseAnswering) {
  // The discovery port is fixed: a network of the test's own keeps other tests' consoles off it.
  const std::string sharedNetwork = testsupport::enterOwnNetwork();
  if (!sharedNetwork.empty()) std::cout << sharedNetwork << ": the port is shared with the machine\n";
  SilentServer server;
  ASSERT_NE(server.port(), 0);
  const bool discovery = bindUdp(1611).valid();
  if (!discovery) std::cout << "UDP port 1611 is taken on this machine: discovery is not looked at\n";
  std::vector<std::string> arguments{"--server", "127.0.0.1", "--port", std::to_string(server.port()), "--jtweb",
                                     std::to_string(testsupport::freeLoopbackPort())};
  if (discovery) arguments.push_back("--autojt");
  startConsole(arguments);

  // The start-up timer switches the web executor on 2 s after start: the fetch arrives and hangs.
  const std::string request = server.takeRequest(30000);
  ASSERT_EQ(request.rfind("GET /?mod=ident&uid=", 0), 0u)
      << "no site configuration fetch arrived: \"" << request << "\"; console output:\n"
      << testsupport::readFile(consoleLog());

  if (discovery) {
    const Clock::time_point asked = Clock::now();
    const std::string reply = askResponder(1000);
    const long long discoveryMs = msSince(asked);
    std::cout << "[figures] discovery answered during the hung fetch in " << discoveryMs << " ms\n";
    EXPECT_EQ(reply, "127.0.0.1") << "no discovery answer within 1 s while the fetch hangs";
  }

  std::optional<platform::winmsg::Handle> window = mainWindowHandle();
  ASSERT_TRUE(window) << "the console's window has no message endpoint on this desktop";
  const Clock::time_point sent = Clock::now();
  const auto delivered = platform::winmsg::trySendCopyData(*window, 0, 200, std::string("1192.0.2.7\0", 11), 1000);
  std::cout << "[figures] a boot status message handled during the hung fetch in " << msSince(sent) << " ms\n";
  EXPECT_EQ(delivered, platform::winmsg::SendResult::Delivered) << "the window did not handle a message within 1 s";

  const Clock::time_point ending = Clock::now();
  const bool ended = endConsole(5s);
  std::cout << "[figures] SIGTERM during the hung fetch: console ended in " << msSince(ending) << " ms\n";
  ASSERT_TRUE(ended) << "the console did not end within 5 s of SIGTERM";
  // The abandoned switch wrote and started nothing.
  EXPECT_FALSE(fs::exists(signalFile("ident.cache")));
  EXPECT_FALSE(fs::exists(signalFile("srv.conf")));
  EXPECT_TRUE(treeProcesses().empty());
}

// The site configuration as the console sealed it into ident.cache, opened.
std::string openedIdentCache(const testsupport::TempWebRoot& root) {
  std::string text = testsupport::readFile(root.webRoot() + "/tmp/jtsignal/ident.cache");
  if (text.size() < 2) return {};
  std::string lines;
  common::getStrTranscode(text.substr(0, text.size() - 2), common::loadEnvelopeKeys(root.webRoot()).identCacheKey,
                          false, lines);
  return lines;
}

TEST_F(ConsoleProcess, SiteValuesThatWouldBreakALineAreRefusedInAnErrorBoxAndNothingIsWritten) {
  struct Case {
    const char* what;
    std::vector<std::string> simulatorArguments;
    const char* member;
  };
  const std::string zeroInPlatform =
      common::getSafeURI(R"({"nama_tuk":"TUK R3","tuk_key":"k","cli_platform":"lunmar\u0000"})");
  const Case cases[] = {
      {"a line break and a second srv in the site key", {"--site-key", "k\r\nsrv=127.0.0.1:9"}, "tuk_key"},
      {"a zero byte in the platform word", {"--fault", "mod=ident&kind=word&count=0&word=" + zeroInPlatform},
       "cli_platform"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::SitesimServer sim(c.simulatorArguments);
    ASSERT_TRUE(sim.started());
    ::setenv("OVL_QUILL_DEBUG", "1", 1);  // the console's debug lines (each box among them) reach the viewer
    DebugViewer viewer;
    ASSERT_TRUE(viewer.open());
    startConsole({"--server", "127.0.0.1", "--port", std::to_string(sim.port()), "--jtweb",
                  std::to_string(testsupport::freeLoopbackPort())});

    std::optional<std::string> box;
    EXPECT_TRUE(waitFor([&] { return (box = viewer.lineWith("Quill box Error: ")).has_value(); }, 30s))
        << "no error box; console output:\n" << testsupport::readFile(consoleLog());
    if (box) {
      EXPECT_NE(box->find(c.member), std::string::npos) << *box;
    }
    EXPECT_FALSE(fs::exists(signalFile("ident.cache")));
    EXPECT_FALSE(fs::exists(signalFile("srv.conf")));
    EXPECT_TRUE(treeProcesses().empty()) << "lighttpd was started";
    EXPECT_TRUE(endConsole()) << "the console did not end on SIGTERM";
  }
}

TEST_F(ConsoleProcess, ALineBreakInTheSiteNameIsCleanedAndLoginsStillReachTheSiteServer) {
  // What the name tries to smuggle in: a second srv line ahead of the real one, naming a port
  // where nobody listens.
  const std::string elsewhere = "127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort());
  testsupport::SitesimServer sim({"--site-name", "TUK R3\r\nsrv=" + elsewhere});
  ASSERT_TRUE(sim.started());
  const int webPort = startConsoleWithWebExecutor(sim.port());
  ASSERT_NE(webPort, 0);

  EXPECT_EQ(openedIdentCache(root), "tuk=TUK R3  srv=" + elsewhere + "\r\nkey=b7Qe92LxT4mZ\r\nsrv=" + sim.hostPort() +
                                        "\r\nplatform=dorvik\r\n");
  testsupport::Browser browser(webPort);
  testsupport::ParticipantRun run;
  EXPECT_TRUE(testsupport::startExam(browser, "P0001", "ABC123", "MTK", run)) << run.error;
  bool loginArrived = false;
  for (const boost::json::value& entry : sim.record()) loginArrived = loginArrived || entry.at("req").as_string() == "C3";
  EXPECT_TRUE(loginArrived) << "the login went elsewhere";
  EXPECT_TRUE(endConsole()) << "the console did not end on SIGTERM";
}

}  // namespace
