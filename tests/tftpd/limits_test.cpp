// Bounded transfers: per client address and in all, with refusals as error packets that are
// logged and reported to the console; a client's timeout option that never ends a transfer; and
// the flood of never-acknowledged requests that must leave other clients their boot files.
#include "tftpd/boot_server.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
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

// The log lines a server wrote, kept for the test.
struct LogLines {
  std::mutex mutex;
  std::vector<std::string> lines;
  LogSink sink() {
    return [this](const std::string& line) {
      std::lock_guard lock(mutex);
      lines.push_back(line);
    };
  }
  std::size_t containing(const std::string& text) {
    std::lock_guard lock(mutex);
    std::size_t count = 0;
    for (const auto& line : lines) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
  }
};

// A console window on a thread of its own that records every status message.
struct RecordingConsole {
  std::unique_ptr<winmsg::Window> window = winmsg::Window::create();
  std::mutex mutex;
  std::vector<std::string> messages;
  std::atomic<bool> stop{false};
  std::thread thread{[this] {
    while (!stop) {
      window->receiveOne([this](const winmsg::CopyData& m) {
        std::lock_guard lock(mutex);
        messages.push_back(m.data);
      }, 50);
    }
  }};
  ~RecordingConsole() {
    stop = true;
    thread.join();
  }
  std::size_t count(const std::string& text) {
    std::lock_guard lock(mutex);
    std::size_t n = 0;
    for (const auto& m : messages) n += m == text + '\0' ? 1 : 0;
    return n;
  }
};

// Asks for `file` from `socket` and returns the server's first answer (an OACK or an error).
std::string requestNeverAcked(const test::ClientSocket& socket, std::uint16_t port, const std::string& file) {
  socket.sendToServer(port, test::makeRequest(Opcode::Rrq, file, "octet", {{"timeout", "255"}, {"tsize", "0"}}));
  return socket.receive(2000);
}

bool isError(const std::string& packet) { return parseError({packet.data(), packet.size()}).has_value(); }

TEST(TransferLimits, RequestsOverALimitAreRefusedLoggedAndReported) {
  testsupport::TempFolder folder;
  folder.write("pxe/pxelinux.0", test::patternBytes(5000));
  RecordingConsole console;
  ASSERT_TRUE(console.window);
  LogLines log;
  Settings settings = test::loopbackSettings();
  settings.limits = {.perClient = 2, .total = 3};
  BootServer server(console.window->handle(), folder.path() / "pxe", settings, log.sink());
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;

  struct Case {
    const char* client;
    const char* refusal;  // nullptr: the transfer starts
  };
  const Case cases[] = {
      {"127.0.0.2", nullptr},
      {"127.0.0.2", nullptr},
      {"127.0.0.2", "Too many transfers from this address"},
      {"127.0.0.3", nullptr},
      {"127.0.0.4", "Too many transfers"},
  };
  std::vector<std::unique_ptr<test::ClientSocket>> clients;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.client << " " << (c.refusal ? c.refusal : "granted"));
    clients.push_back(std::make_unique<test::ClientSocket>(c.client));
    std::string reply = requestNeverAcked(*clients.back(), server.port(), "pxelinux.0");
    auto refusal = parseError({reply.data(), reply.size()});
    if (!c.refusal) {
      EXPECT_EQ(opcodeOf({reply.data(), reply.size()}), static_cast<std::uint16_t>(Opcode::Oack));
      continue;
    }
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, std::make_pair(std::uint16_t{0}, std::string(c.refusal)));
  }
  EXPECT_EQ(server.activeTransfers(), 3u);
  EXPECT_EQ(log.containing("refused pxelinux.0 to 127.0.0.2: Too many transfers from this address"), 1u);
  EXPECT_EQ(log.containing("refused pxelinux.0 to 127.0.0.4: Too many transfers"), 1u) << testing::PrintToString(log.lines);
  for (int i = 0; i < 100 && console.count("2127.0.0.4") == 0; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(console.count("1127.0.0.2"), 2u);
  EXPECT_EQ(console.count("2127.0.0.2"), 1u);
  EXPECT_EQ(console.count("2127.0.0.4"), 1u);
}

TEST(TransferLimits, TheTimeoutOptionIsHonouredButTheWaitIsBounded) {
  testsupport::TempFolder folder;
  folder.write("pxe/pxelinux.0", test::patternBytes(5000));
  RecordingConsole console;
  Settings settings = test::loopbackSettings();
  settings.timing.ackWaitLimit = 500ms;
  BootServer server(console.window->handle(), folder.path() / "pxe", settings);
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;

  test::ClientResult silent = test::fetch(server.port(), {.fileName = "pxelinux.0",
                                                         .options = {{"timeout", "255"}},
                                                         .neverAck = true,
                                                         .silenceMs = 1500});
  ASSERT_TRUE(silent.oack);
  EXPECT_EQ(*silent.oack, (OptionList{{"timeout", "255"}})) << "the client's value is acknowledged";
  EXPECT_EQ(silent.repeats, 0u) << "nothing is sent again before the client's 255 s";
  EXPECT_EQ(server.activeTransfers(), 0u) << "the transfer ended after the bounded wait";

  // A client that answers gets its file with the same option.
  test::ClientResult normal = test::fetch(server.port(), {.fileName = "pxelinux.0", .options = {{"timeout", "255"}}});
  EXPECT_TRUE(normal.complete);
}

// The usual soft limit of a program's descriptors, for the length of a test.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t soft) {
    ::getrlimit(RLIMIT_NOFILE, &m_saved);
    rlimit lowered = m_saved;
    lowered.rlim_cur = std::min(soft, m_saved.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }

 private:
  rlimit m_saved{};
};

TEST(TransferLimits, AFloodOfNeverAcknowledgedRequestsLeavesOtherClientsTheirBootFiles) {
  DescriptorLimit usual(1024);
  testsupport::TempFolder folder;
  std::string loader = test::patternBytes(42000);
  folder.write("pxe/pxelinux.0", loader);
  RecordingConsole console;
  ASSERT_TRUE(console.window);
  LogLines log;
  // The program's own settings, on a loopback port.
  BootServer server(console.window->handle(), folder.path() / "pxe", test::loopbackSettings(), log.sink());
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;
  test::ClientSocket attacker("127.0.0.2");
  std::size_t fdsBefore = test::entriesIn("/proc/self/fd");
  std::size_t threadsBefore = test::entriesIn("/proc/self/task");

  // 520 requests with the longest timeout from one host, each answer taken and never acknowledged.
  const Limits limits;
  std::size_t started = 0, refused = 0;
  for (int i = 0; i < 520; ++i) {
    std::string reply = requestNeverAcked(attacker, server.port(), "pxelinux.0");
    ASSERT_FALSE(reply.empty()) << "request " << i << " went unanswered";
    ++(isError(reply) ? refused : started);
  }
  std::size_t fdsUnderAttack = test::entriesIn("/proc/self/fd");
  std::size_t threadsUnderAttack = test::entriesIn("/proc/self/task");
  EXPECT_EQ(started, limits.perClient);
  EXPECT_EQ(refused, 520 - limits.perClient);
  EXPECT_EQ(server.activeTransfers(), limits.perClient);
  // Each transfer holds a socket, the file and a thread. A few more descriptors may be in use for
  // a moment: a refusal's reply socket, a status message's connection at both ends (this process
  // is the console too).
  EXPECT_LE(fdsUnderAttack, fdsBefore + 2 * limits.perClient + 4);
  EXPECT_LE(threadsUnderAttack, threadsBefore + limits.perClient);
  EXPECT_EQ(log.containing("to 127.0.0.2: Too many transfers from this address"), refused);

  test::ClientResult other = test::fetch(server.port(), {.fileName = "pxelinux.0",
                                                         .options = {{"blksize", "1468"}, {"tsize", "0"}},
                                                         .source = "127.0.0.3"});
  EXPECT_TRUE(other.complete);
  EXPECT_FALSE(other.error) << other.error->second;
  EXPECT_EQ(other.data, loader);

  std::cout << "under 520 never-acknowledged requests: descriptors " << fdsBefore << " -> " << fdsUnderAttack
            << ", threads " << threadsBefore << " -> " << threadsUnderAttack << "; other client's "
            << loader.size() << " bytes in "
            << std::chrono::duration<double, std::milli>(other.firstReply).count() << " ms to the first packet\n";
  RecordProperty("fds_before", static_cast<int>(fdsBefore));
  RecordProperty("fds_under_attack", static_cast<int>(fdsUnderAttack));
  RecordProperty("threads_before", static_cast<int>(threadsBefore));
  RecordProperty("threads_under_attack", static_cast<int>(threadsUnderAttack));
}

}  // namespace
}  // namespace tftpd
