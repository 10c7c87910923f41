// The limits the web executor switch gives lighttpd, with the real lighttpd: descriptors raised
// from a desktop's 1024, the operator's directives in place of the console's, and one client
// address that holds connections open while every other participant's save is answered.
#include <QFileInfo>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <regex>
#include <thread>
#include <vector>

#include "common/encode.h"
#include "console/core/client_cap.h"
#include "console/core/server_limits.h"
#include "tests/console/core/web_executor_fixture.h"
#include "tests/support/lighttpd.h"
#include "tests/support/network_namespace.h"
#include "tests/support/page_reply.h"
#include "tests/support/participant.h"
#include "tests/support/process.h"
#include "tests/support/slow_client.h"
#include "tests/support/temp_folder.h"

namespace jtwtest {
namespace {

using Clock = std::chrono::steady_clock;

// This process's soft descriptor limit set to `soft` (within the hard limit) while it lives; the
// console started from a desktop has 1024, which the lighttpd it starts inherits.
class SoftDescriptorLimit {
 public:
  explicit SoftDescriptorLimit(rlim_t soft) {
    ::getrlimit(RLIMIT_NOFILE, &m_before);
    rlimit wanted = m_before;
    wanted.rlim_cur = std::min(soft, m_before.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &wanted);
  }
  ~SoftDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_before); }
  SoftDescriptorLimit(const SoftDescriptorLimit&) = delete;
  SoftDescriptorLimit& operator=(const SoftDescriptorLimit&) = delete;

 private:
  rlimit m_before{};
};

// The soft "Max open files" of a running process, 0 when it cannot be read.
std::uint64_t openFilesLimit(qint64 pid) {
  const std::string limits = testsupport::readFile("/proc/" + std::to_string(pid) + "/limits");
  std::smatch found;
  if (!std::regex_search(limits, found, std::regex(R"(Max open files\s+(\d+))"))) return 0;
  return std::stoull(found[1]);
}

// How many lines of srv.conf set `directive`.
int linesSetting(const std::string& config, const std::string& directive) {
  int count = 0;
  for (std::size_t at = config.find(directive + " = "); at != std::string::npos;
       at = config.find(directive + " = ", at + 1))
    if (at == 0 || config[at - 1] == '\n') ++count;
  return count;
}

// Runs `body` on this very thread inside the namespace, then returns the thread to its own: the
// switch ends on the GUI thread (its fetch's end is queued there), and lighttpd and the firewall
// table it starts from there must be in the room.
bool runOnThisThreadIn(const testsupport::NetworkNamespace& room, const std::function<void()>& body) {
  const int home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  const int there = ::open(("/run/netns/" + room.name()).c_str(), O_RDONLY | O_CLOEXEC);
  const bool entered = home >= 0 && there >= 0 && ::setns(there, CLONE_NEWNET) == 0;
  if (entered) {
    body();
    ::setns(home, CLONE_NEWNET);
  }
  if (home >= 0) ::close(home);
  if (there >= 0) ::close(there);
  return entered;
}

class WebExecutorLimits : public WebExecutorTest {
 protected:
  // Switches on as a console started from a desktop would, with 1024 descriptors; true once
  // lighttpd answers.
  bool switchOnFromADesktop() {
    {
      SoftDescriptorLimit desktop(1024);
      check(true);
    }
    return m_prompter.asked.empty() && testsupport::waitForPort(p80().port, 10000);
  }
};

TEST_F(WebExecutorLimits, LighttpdRaisesItsDescriptorsAndTheOperatorsDirectivesReplaceTheConsoles) {
  const std::uint64_t wantedFds = std::min(console::kServerWantedFds, console::descriptorHardLimit());
  struct Case {
    const char* what;
    std::string httpd;             // the operator's lines besides server.bind
    std::uint64_t descriptors;     // lighttpd's soft limit once it runs
    int maxFdsLines, maxConnectionsLines, readIdleLines;
  };
  const Case cases[] = {
      {"the console's limits", "", wantedFds, 1, 1, 1},
      {"the operator's descriptors: lighttpd derives its connections", "server.max-fds = 2048\n", 2048, 1, 0, 1},
      {"the operator's connections and read idle", "server.max-connections = 300\nserver.max-read-idle = 30\n",
       wantedFds, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeSettings("[httpd]\nserver.bind = \"127.0.0.1\"\n" + c.httpd);
    m_prompter.asked.clear();
    // lighttpd refuses a directive set twice: that it answers shows that no directive is.
    ASSERT_TRUE(switchOnFromADesktop()) << serverConfig();
    const std::string config = serverConfig();
    EXPECT_EQ(linesSetting(config, "server.max-fds"), c.maxFdsLines) << config;
    EXPECT_EQ(linesSetting(config, "server.max-connections"), c.maxConnectionsLines) << config;
    EXPECT_EQ(linesSetting(config, "server.max-read-idle"), c.readIdleLines) << config;
    EXPECT_EQ(openFilesLimit(m_jtw->startedServerPid()), c.descriptors);
    check(false);
    ASSERT_FALSE(QFileInfo::exists(m_jtw->identCachePath()));
  }
}

TEST_F(WebExecutorLimits, WithoutTheRightToChangeTheFirewallLighttpdServesAndTheLogSaysWhy) {
  // nft as a console that is not root meets it: it notes the script it was given and refuses.
  const std::string given = path("nft-input");
  writeScript("nft", "cat >> '" + given + "'\n"
                     "echo '/dev/stdin:1:1-30: Error: Could not process rule: Operation not permitted' >&2\nexit 1\n");
  m_jtw->clientCap().setProgram(QString::fromStdString(path("nft")));
  writeSettings("[httpd]\nserver.bind = \"127.0.0.1\"\nevasive.max-conns-per-ip = 100000\n");
  ASSERT_TRUE(switchOnFromADesktop());
  EXPECT_EQ(testsupport::httpRequest(p80().port, "GET", "/?mod=ident").status, 200);
  EXPECT_TRUE(logged("evasive.max-conns-per-ip = 100000 is not a whole number from 0 to 65535, the cap stays 32"));
  EXPECT_TRUE(logged("no cap on the connections per client address: /dev/stdin:1:1-30: Error: Could not process "
                     "rule: Operation not permitted"));
  const std::string script = testsupport::readFile(given);
  EXPECT_NE(script.find("tcp dport " + std::to_string(p80().port) + " ct state new add @clients4 { ip saddr ct count "
                        "over 32 } counter reject with tcp reset"),
            std::string::npos)
      << script;
  check(false);
  EXPECT_EQ(testsupport::readFile(given), script) << "nothing was loaded, so nothing is removed";
  EXPECT_FALSE(logged("the cap on connections per client address stays"));
}

constexpr int kParticipants = 50;
constexpr int kSavingAtOnce = 5;
constexpr int kSlowConnections = 1500;
constexpr int kHeaderLineEveryMs = 2500;
constexpr int kSaveAnsweredWithinMs = 2000;

std::string median(std::vector<long> values) {
  if (values.empty()) return "-";
  std::sort(values.begin(), values.end());
  return std::to_string(values[values.size() / 2]);
}

// A room in a network namespace of its own (the cap is a firewall table, and the participants
// come from addresses of their own): 50 participants are in their exams when one client address
// opens 1500 connections and sends each a header line every 2.5 s, never ending a request.
TEST_F(WebExecutorLimits, OneAddressHoldingConnectionsLeavesEveryOtherParticipantsSaveAnswered) {
  testsupport::NetworkNamespace room("ovl-slow-client");
  if (!room.made()) GTEST_SKIP() << room.problem();
  SoftDescriptorLimit roomForTheSlowClient(kSlowConnections + 1024);
  if (rlimit now{}; ::getrlimit(RLIMIT_NOFILE, &now) != 0 || now.rlim_cur < kSlowConnections + 512)
    GTEST_SKIP() << "the descriptor limit leaves no room for the slow client's connections";
  testsupport::TempFolder bankFolder;
  const std::string bank = testsupport::makeCrowdBank(bankFolder.path().string(), kParticipants);

  const bool ran = runOnThisThreadIn(room, [&] {
    testsupport::SitesimServer sim({"--bank", bank});
    ASSERT_TRUE(sim.started());
    m_kmod.state().serverPort = QString::number(sim.port());
    m_jtw->clientCap().setProgram(console::ClientCap().program());  // the real nft, in the room
    p80().port = testsupport::freeLoopbackPort();
    ASSERT_TRUE(switchOnFromADesktop()) << m_prompter.asked.size() << " boxes";
    const int port = p80().port;

    std::vector<std::unique_ptr<testsupport::Browser>> browsers;
    std::vector<testsupport::ParticipantRun> runs(kParticipants);
    std::vector<char> inExam(kParticipants, 0);
    for (int i = 0; i < kParticipants; ++i)
      browsers.push_back(std::make_unique<testsupport::Browser>(port, "127.0.0." + std::to_string(3 + i), 5000));
    {
      std::vector<std::thread> starting;
      for (int i = 0; i < kParticipants; ++i)
        starting.emplace_back([&, i] {
          const std::string n = std::to_string(1000 + i);
          inExam[i] = testsupport::startExam(*browsers[i], "P" + n, "C" + n, "MTK", runs[i]);
        });
      for (auto& thread : starting) thread.join();
    }
    for (int i = 0; i < kParticipants; ++i) ASSERT_TRUE(inExam[i]) << i << ": " << runs[i].error;

    // Every participant saves once, a few at a time as a room's saves come in; the milliseconds
    // of the saves that were answered.
    const auto saveAll = [&](const std::string& answer) {
      std::vector<long> savedMs(kParticipants, -1);  // -1: not answered
      std::atomic<int> next = 0;
      std::vector<std::thread> saving;
      for (int worker = 0; worker < kSavingAtOnce; ++worker)
        saving.emplace_back([&] {
          for (int i = next++; i < kParticipants; i = next++) {
            const auto start = Clock::now();
            const testsupport::HttpResult saved =
                browsers[i]->postForm("/?mod=save", "postFlag=0&pload=" + common::getSafeURI(answer));
            if (saved.status == 200 && testsupport::parsePageReply(saved.body).wellFormed)
              savedMs[i] = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
          }
        });
      for (auto& thread : saving) thread.join();
      std::vector<long> answered;
      std::copy_if(savedMs.begin(), savedMs.end(), std::back_inserter(answered), [](long ms) { return ms >= 0; });
      return answered;
    };
    const std::vector<long> calm = saveAll(R"({"q1":"x1"})");

    testsupport::SlowClient slow("127.0.0.2", port, kSlowConnections, kHeaderLineEveryMs);
    ASSERT_TRUE(slow.waitForRounds(2, 4 * kHeaderLineEveryMs));
    const std::vector<long> answered = saveAll(R"({"q1":"x2"})");
    const int held = slow.held();
    const auto slowest = [](const std::vector<long>& ms) {
      return ms.empty() ? -1 : *std::max_element(ms.begin(), ms.end());
    };
    std::cout << "[ figures  ] slow client 127.0.0.2: " << slow.tried() << " connections tried, " << held << " held, "
              << slow.refused() << " refused, " << slow.unanswered() << " unanswered; " << kParticipants
              << " saves from 127.0.0.3-" << 2 + kParticipants << ": " << answered.size() << " answered, max "
              << slowest(answered) << " ms, median " << median(answered) << " ms (without the slow client: max "
              << slowest(calm) << " ms, median " << median(calm) << " ms)" << std::endl;

    EXPECT_EQ(answered.size(), static_cast<std::size_t>(kParticipants));
    EXPECT_LE(slowest(answered), kSaveAnsweredWithinMs);
    EXPECT_GT(held, 0) << "the slow client is capped, not shut out";
    EXPECT_LE(held, console::kDefaultClientConnectionCap);
    EXPECT_GE(slow.refused(), kSlowConnections - console::kDefaultClientConnectionCap);
    EXPECT_FALSE(logged("no cap on the connections per client address"));

    check(false);
    EXPECT_FALSE(p80().checked);
    const testsupport::ProcessResult tables =
        testsupport::runProgram({m_jtw->clientCap().program().toStdString(), "list", "tables"});
    EXPECT_EQ(tables.exitCode, 0) << tables.out;
    EXPECT_EQ(tables.out.find(console::clientCapTable(port)), std::string::npos) << "the cap goes with lighttpd";
  });
  EXPECT_TRUE(ran) << room.problem();
}

}  // namespace
}  // namespace jtwtest
