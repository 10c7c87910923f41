// The console as a real process for tests: ovl4_quill started offscreen on a copy of the staged
// tree with its own TEMP folder and desktop, ended with SIGTERM, and the ways a test talks to it
// from outside (the discovery port, the main window's message endpoint, its debug lines).
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"
#include "platform/winmsg.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/web_root.h"

namespace consoletest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls `done` every 100 ms until it holds or `limit` has passed.
template <typename Check>
bool waitFor(Check done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

class ConsoleProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(root.consoleFolder() + "/ovl4_quill")) << "the staged tree has no console";
    // taskkill that ends only the web server running in this tree, so that other tests' servers of
    // the same name live on.
    const std::string taskkill = root.consoleFolder() + "/taskkill";
    fs::remove(taskkill);
    testsupport::writeFile(taskkill,
                           "#!/bin/sh\ncase \"$*\" in *lighttpd-jtweb.exe*) ;; *) exit 0 ;; esac\n"
                           "sig=TERM; for a in \"$@\"; do [ \"$a\" = /f ] && sig=KILL; done\n"
                           "for d in /proc/[0-9]*; do\n"
                           "  [ \"$d/cwd\" -ef '" + webServerFolder() + "' ] && kill -$sig \"${d#/proc/}\"\n"
                           "done\nexit 0\n");
    fs::permissions(taskkill, fs::perms::owner_all);
    fs::create_directories(tempFolder());
    // Set before any window of the test (a debug viewer) is made, and inherited by the console.
    ::setenv("OVL_DESKTOP", desktop().c_str(), 1);
  }

  void TearDown() override {
    if (m_console && m_console->running()) ::kill(m_console->pid(), SIGKILL);
    m_console.reset();
    for (int pid : treeProcesses()) ::kill(pid, SIGKILL);
    ::unsetenv("TEMP");  // the folder goes with this test's tree; the next test makes its own
    ::unsetenv("OVL_QUILL_DEBUG");
  }

  std::string webServerFolder() const { return root.consoleFolder() + "/jtweb/win32"; }
  std::string tempFolder() const { return root.consoleFolder() + "/temp"; }
  std::string consoleLog() const { return root.consoleFolder() + "/ovl4_quill.out"; }
  std::string signalFile(const std::string& name) const { return root.webRoot() + "/tmp/jtsignal/" + name; }
  // The desktop the console's windows live on: this test process's own.
  static std::string desktop() { return "quill-process-" + std::to_string(::getpid()); }

  // Starts the console offscreen with its own TEMP folder (for the address agent's copy) and its
  // own desktop, so that a debug viewer of another test never holds up its log lines.
  void startConsole(const std::vector<std::string>& arguments) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TEMP", tempFolder().c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");  // the console's run folder below TEMP, where the tests look
    std::vector<std::string> argv{root.consoleFolder() + "/ovl4_quill"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    m_console = std::make_unique<testsupport::BackgroundProcess>(argv, consoleLog(), root.consoleFolder());
  }

  // Starts the console against the site server at 127.0.0.1:`sitePort` with the web executor
  // switched on from the command line, bound to the loopback; the web port, or 0 (the test has
  // failed) when lighttpd did not come up. The start-up timer switches it on 2 s after start; a
  // box raised by the switch would stop it here.
  int startConsoleWithWebExecutor(int sitePort) {
    testsupport::writeFile(root.consoleFolder() + "/ovl4_quill.conf", "[httpd]\nserver.bind = \"127.0.0.1\"\n");
    const int webPort = testsupport::freeLoopbackPort();
    startConsole({"--server", "127.0.0.1", "--port", std::to_string(sitePort), "--jtweb", std::to_string(webPort)});
    if (testsupport::waitForPort(webPort, 30000)) return webPort;
    ADD_FAILURE() << "the web executor did not start; console output:\n" << testsupport::readFile(consoleLog());
    return 0;
  }

  // Asks the console to end with SIGTERM, as run.sh and a shutdown do; true when it has ended
  // within `limit`.
  bool endConsole(std::chrono::milliseconds limit = 20s) {
    ::kill(m_console->pid(), SIGTERM);
    return waitFor([&] { return !m_console->running(); }, limit);
  }

  // Processes whose working folder is the web server's folder of this tree (lighttpd, CGI).
  std::vector<int> treeProcesses() const {
    std::vector<int> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      if (fs::read_symlink(entry.path() / "cwd", error) == webServerFolder()) found.push_back(std::stoi(name));
    }
    return found;
  }

  // The handle of the console's main window: the one message endpoint listening on this test's
  // desktop (none until the window exists).
  static std::optional<platform::winmsg::Handle> mainWindowHandle() {
    const std::string zero = platform::winmsg::endpointName(0);
    const std::string prefix = "@" + zero.substr(0, zero.size() - 1);  // "@ovl-winmsg/<desktop>/"
    std::istringstream table(testsupport::readFile("/proc/net/unix"));
    std::optional<platform::winmsg::Handle> found;
    for (std::string line; std::getline(table, line);) {
      const std::size_t at = line.find(prefix);
      if (at == std::string::npos) continue;
      const platform::winmsg::Handle handle = std::stoull(line.substr(at + prefix.size()));
      if (handle != platform::winmsg::handleForName("TF_VorDebugger", "VorDebugger")) found = handle;
    }
    return found;
  }

  testsupport::TempWebRoot root;
  std::unique_ptr<testsupport::BackgroundProcess> m_console;
};

// A UDP socket bound to 0.0.0.0:port; invalid when the port is taken.
inline platform::UniqueFd bindUdp(int port) {
  platform::UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return platform::UniqueFd();
  return socket;
}

// Sends "AutoSrv" to 127.0.0.1:1611 and returns the reply (empty after `waitMs` without one).
inline std::string askResponder(int waitMs = 500) {
  platform::UniqueFd socket = bindUdp(0);
  sockaddr_in responder{};
  responder.sin_family = AF_INET;
  responder.sin_port = htons(1611);
  responder.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::sendto(socket.get(), "AutoSrv", 7, 0, reinterpret_cast<sockaddr*>(&responder), sizeof responder);
  pollfd wait{socket.get(), POLLIN, 0};
  if (::poll(&wait, 1, waitMs) != 1) return {};
  char reply[256];
  const ssize_t size = ::recv(socket.get(), reply, sizeof reply, 0);
  return size > 0 ? std::string(reply, static_cast<size_t>(size)) : std::string();
}

// A debug viewer window on this process's desktop: collects the console's debug lines (which it
// sends while OVL_QUILL_DEBUG is set) on a thread of its own, so the console's sends return.
class DebugViewer {
 public:
  DebugViewer() : m_window(platform::winmsg::Window::createNamed("TF_VorDebugger", "VorDebugger")) {
    if (!m_window) return;
    m_receiver = std::thread([this] {
      while (!m_stop) {
        m_window->receiveOne(
            [this](const platform::winmsg::CopyData& message) {
              const std::lock_guard<std::mutex> hold(m_lock);
              m_lines.push_back(message.data.substr(0, message.data.find('\0')));
            },
            50);
      }
    });
  }
  ~DebugViewer() {
    m_stop = true;
    if (m_receiver.joinable()) m_receiver.join();
  }
  bool open() const { return m_window != nullptr; }
  std::vector<std::string> lines() {
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_lines;
  }
  // The first line received that contains `text`, if any has.
  std::optional<std::string> lineWith(const std::string& text) {
    for (const std::string& line : lines())
      if (line.find(text) != std::string::npos) return line;
    return std::nullopt;
  }

 private:
  std::unique_ptr<platform::winmsg::Window> m_window;
  std::atomic<bool> m_stop{false};
  std::thread m_receiver;
  std::mutex m_lock;
  std::vector<std::string> m_lines;
};

}  // namespace consoletest
