// The program itself on UDP port 69, inside a network namespace that the test makes (with only
// its own loopback), with a console window in that namespace. Skips where that is not permitted.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

#include "platform/winmsg.h"
#include "tests/support/files.h"
#include "tests/support/network_namespace.h"
#include "tftpd/server.h"
#include "test_support.h"
#include "tftp_test_client.h"

namespace tftpd {
namespace {

using namespace std::chrono_literals;
namespace winmsg = platform::winmsg;

// A running ovl_tftpd.exe, ended (and reaped) with its owner.
class Program {
 public:
  // With `log`, the program's standard error goes to that file.
  Program(const std::filesystem::path& program, const std::string& argument, const std::filesystem::path& log = {}) {
    m_pid = ::fork();
    if (m_pid == 0) {
      if (!log.empty()) {
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) ::_exit(126);
      }
      ::execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Program() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
  }
  pid_t pid() const { return m_pid; }
  bool running() const { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }
  // True once the program holds UDP port 69 (0045 in the kernel's socket table).
  bool listensOnPort69(int waitMs) const {
    for (int waited = 0;; waited += 20) {
      if (testsupport::readFile("/proc/" + std::to_string(m_pid) + "/net/udp").find(":0045 ") != std::string::npos) return true;
      if (waited >= waitMs) return false;
      std::this_thread::sleep_for(20ms);
    }
  }

 private:
  pid_t m_pid = -1;
};

class Port69 : public testing::Test {
 protected:
  void SetUp() override {
    m_namespace = std::make_unique<testsupport::NetworkNamespace>("ovl-tftpd-test");
    if (!m_namespace->made()) GTEST_SKIP() << m_namespace->problem();
    // The program finds its boot folder beside itself.
    m_program = folder.path() / "ovl_tftpd.exe";
    std::filesystem::copy_file(OVL_TFTPD_PROGRAM, m_program);
  }

  // Runs `body` on a thread that has entered the namespace: sockets it makes and processes it
  // starts live there.
  void inNamespace(const std::function<void()>& body) {
    if (!m_namespace->run(body))
      ADD_FAILURE() << "in the namespace " << m_namespace->name() << ": " << m_namespace->problem();
  }

  testsupport::TempFolder folder;
  std::filesystem::path m_program;
  std::unique_ptr<testsupport::NetworkNamespace> m_namespace;
};

TEST_F(Port69, ServesTheBootFolderAndReportsToTheConsole) {
  folder.write("pxe/default", "DEFAULT local\n");
  inNamespace([&] {
    auto console = winmsg::Window::create();
    ASSERT_TRUE(console);
    Program server(m_program, std::to_string(console->handle()));
    ASSERT_TRUE(server.listensOnPort69(3000));

    std::vector<std::string> messages;
    std::thread consoleThread([&] {
      for (int i = 0; i < 2; ++i) {
        console->receiveOne([&](const winmsg::CopyData& m) {
          if (m.dwData == 200) messages.push_back(m.data);
        }, 5000);
      }
    });
    std::filesystem::path out = folder.path() / "out";
    EXPECT_EQ(test::runCommand("curl -sS --max-time 10 -o '" + out.string() +
                               "' tftp://127.0.0.1/pxelinux.cfg/01-52-54-00-12-34-56"), 0);
    EXPECT_EQ(testsupport::readFile(out), "DEFAULT local\n");
    test::ClientResult missing = test::fetch(69, {.fileName = "pxelinux.0"});
    consoleThread.join();
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->second, "Access to pxelinux.0 denied");
    EXPECT_EQ(messages, (std::vector<std::string>{std::string("1127.0.0.1\0", 11), std::string("2127.0.0.1\0", 11)}));
  });
}

std::size_t linesContaining(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(Port69, AFloodFromOneHostWithTheConsoleBusyLeavesAnotherHostItsBootFile) {
  std::string loader = test::patternBytes(42000);
  folder.write("pxe/pxelinux.0", loader);
  std::filesystem::path log = folder.path() / "tftpd.log";
  inNamespace([&] {
    // The console's window takes connections into its queue and never answers them.
    auto console = winmsg::Window::create();
    ASSERT_TRUE(console);
    Program server(m_program, std::to_string(console->handle()), log);
    ASSERT_TRUE(server.listensOnPort69(3000));
    // The port is bound just before the listener thread starts: a request answered means every
    // thread of the idle server is there to be counted.
    ASSERT_TRUE(test::fetch(69, {.fileName = "absent", .source = "127.0.0.4"}).error);
    std::filesystem::path proc = "/proc/" + std::to_string(server.pid());
    std::size_t fdsBefore = test::entriesIn(proc / "fd");
    std::size_t threadsBefore = test::entriesIn(proc / "task");

    test::ClientSocket attacker("127.0.0.2");
    std::size_t refused = 0;
    for (int i = 0; i < 520; ++i) {
      attacker.sendToServer(69, test::makeRequest(Opcode::Rrq, "pxelinux.0", "octet", {{"timeout", "255"}}));
      std::string reply = attacker.receive(2000);
      ASSERT_FALSE(reply.empty()) << "request " << i << " went unanswered";
      refused += parseError({reply.data(), reply.size()}) ? 1 : 0;
    }
    std::size_t fdsUnderAttack = test::entriesIn(proc / "fd");
    std::size_t threadsUnderAttack = test::entriesIn(proc / "task");

    test::ClientResult other = test::fetch(69, {.fileName = "pxelinux.0", .source = "127.0.0.3"});
    EXPECT_TRUE(other.complete);
    EXPECT_EQ(other.data, loader);
    EXPECT_LT(other.firstReply, 1s);
    EXPECT_EQ(refused, 520 - Limits{}.perClient);
    // The transfers (a socket and the file each), the connection of a status message waiting at
    // the console and, for a moment, a refused request's reply socket.
    EXPECT_LE(fdsUnderAttack, fdsBefore + 2 * Limits{}.perClient + 3);
    EXPECT_LE(threadsUnderAttack, threadsBefore + Limits{}.perClient);
    std::cout << "ovl_tftpd.exe under 520 never-acknowledged requests, console busy: descriptors " << fdsBefore
              << " -> " << fdsUnderAttack << ", threads " << threadsBefore << " -> " << threadsUnderAttack
              << "; another host's first packet after "
              << std::chrono::duration<double, std::milli>(other.firstReply).count() << " ms\n";
    EXPECT_EQ(linesContaining(testsupport::readFile(log), "refused pxelinux.0 to 127.0.0.2: Too many transfers from this address"),
              refused);
  });
}

TEST_F(Port69, WithoutAWindowHandleItServesNothingAndKeepsRunning) {
  folder.write("pxe/default", "DEFAULT local\n");
  inNamespace([&] {
    for (const std::string argument : {"not-a-number", "0"}) {
      SCOPED_TRACE(argument);
      Program server(m_program, argument);
      EXPECT_FALSE(server.listensOnPort69(300));
      EXPECT_FALSE(test::fetch(69, {.fileName = "default", .silenceMs = 300}).complete);
      EXPECT_TRUE(server.running());
    }
  });
}

}  // namespace
}  // namespace tftpd
