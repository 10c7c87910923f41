// The console as an operator runs it: ovl4_quill started offscreen as a real process on a copy of
// the staged tree against the site exam server simulator. It switches the web executor on from
// its command line, participants take exams through lighttpd, an abandoned exam is uploaded by
// the session timer, and ending the console leaves no web server and no responder behind.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/json.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"
#include "tests/support/exam_site.h"
#include "tests/support/files.h"
#include "tests/support/http_client.h"
#include "tests/support/lighttpd.h"
#include "tests/support/page_reply.h"
#include "tests/support/participant.h"
#include "tests/support/process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/web_root.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::Browser;
using testsupport::PageReply;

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
  }

  void TearDown() override {
    if (m_console && m_console->running()) ::kill(m_console->pid(), SIGKILL);
    m_console.reset();
    for (int pid : treeProcesses()) ::kill(pid, SIGKILL);
    ::unsetenv("TEMP");  // the folder goes with this test's tree; the next test makes its own
  }

  std::string webServerFolder() const { return root.consoleFolder() + "/jtweb/win32"; }
  std::string tempFolder() const { return root.consoleFolder() + "/temp"; }
  std::string consoleLog() const { return root.consoleFolder() + "/ovl4_quill.out"; }

  // Starts the console offscreen with its own TEMP folder (for the address agent's copy) and its
  // own desktop, so that a debug viewer of another test never holds up its log lines.
  void startConsole(const std::vector<std::string>& arguments) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TEMP", tempFolder().c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");  // the console's run folder below TEMP, where the tests look
    ::setenv("OVL_DESKTOP", ("quill-process-" + std::to_string(::getpid())).c_str(), 1);
    std::vector<std::string> argv{root.consoleFolder() + "/ovl4_quill"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    m_console = std::make_unique<testsupport::BackgroundProcess>(argv, consoleLog(), root.consoleFolder());
  }

  // Asks the console to end with SIGTERM, as run.sh and a shutdown do; true when it has ended.
  bool endConsole() {
    ::kill(m_console->pid(), SIGTERM);
    return waitFor([&] { return !m_console->running(); }, 20s);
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

  testsupport::TempWebRoot root;
  std::unique_ptr<testsupport::BackgroundProcess> m_console;
};

PageReply step(Browser& browser, const std::string& target, const std::string& form = std::string()) {
  testsupport::HttpResult reply = form.empty() ? browser.get(target) : browser.postForm(target, form);
  EXPECT_EQ(reply.status, 200) << target;
  return testsupport::parsePageReply(reply.body);
}

TEST_F(ConsoleProcess, RunsTheSiteUploadsAnAbandonedExamAndLeavesNoWebServerBehind) {
  // The sample bank with one more participant (P1000), who has no resume offer.
  testsupport::TempFolder bank;
  testsupport::SitesimServer sim({"--bank", testsupport::makeCrowdBank(bank.path(), 1)});
  ASSERT_TRUE(sim.started());
  testsupport::writeFile(root.consoleFolder() + "/ovl4_quill.conf", "[httpd]\nserver.bind = \"127.0.0.1\"\n");
  const int webPort = testsupport::freeLoopbackPort();
  startConsole({"--server", "127.0.0.1", "--port", std::to_string(sim.port()), "--jtweb", std::to_string(webPort)});

  // The start-up timer runs 2 s after start; a box raised by the switch would stop it here.
  ASSERT_TRUE(testsupport::waitForPort(webPort, 30000))
      << "the web executor did not start; console output:\n" << testsupport::readFile(consoleLog());
  Browser first(webPort);
  PageReply ident = step(first, "/?mod=ident");
  EXPECT_TRUE(ident.hasScript("vorOvlObj = {tuk:\"TUK SMA Negeri 1 Contoh &amp; Mitra\"};"));

  // One participant takes the whole exam; its result reaches the server.
  testsupport::ParticipantRun whole = testsupport::runWholeExam(webPort, "P0001", "ABC123", "MTK", 2);
  EXPECT_TRUE(whole.finished) << whole.error;

  // Another answers once and then goes quiet; its session file is made 901 s old.
  Browser quiet(webPort);
  testsupport::ParticipantRun start;
  ASSERT_TRUE(testsupport::startExam(quiet, "P1000", "C1000", "MTK", start)) << start.error;
  EXPECT_EQ(start.failed, 0) << start.error;
  PageReply saved = step(quiet, "/?mod=save", "postFlag=0&pload=" + testsupport::ploadField({{"q1", "x2"}}));
  ASSERT_EQ(saved.script.size(), 2u);
  const std::string sessionFile = root.sessionPath(quiet.cookie("jtws"));
  ASSERT_TRUE(fs::exists(sessionFile));
  fs::last_write_time(sessionFile, fs::file_time_type::clock::now() - 901s);

  // The session timer (every 3 s) uploads it and deletes the file after "ok".
  boost::json::object upload;
  const bool uploaded = waitFor(
      [&] {
        for (const boost::json::value& entry : sim.record())
          if (entry.at("req").as_string() == "C2" && entry.at("payload").is_object()) upload = entry.as_object();
        return !upload.empty() && !fs::exists(sessionFile);
      },
      30s);
  ASSERT_TRUE(uploaded) << (upload.empty() ? "no auto-save arrived" : "the session file stayed")
                        << "; console still running: " << m_console->running() << "; console output:\n"
                        << testsupport::readFile(consoleLog());
  EXPECT_TRUE(upload.at("tokenOk").as_bool());
  EXPECT_EQ(upload.at("payload").at("1").at("hit").as_int64(), 2) << "q1 answered with x2, in key form";

  // Ending the console switches the web executor off: no lighttpd of this tree remains.
  ASSERT_FALSE(treeProcesses().empty()) << "lighttpd is not found by its working folder";
  ASSERT_TRUE(endConsole()) << "the console did not end on SIGTERM";
  EXPECT_TRUE(waitFor([&] { return treeProcesses().empty(); }, 5s)) << "lighttpd outlived the console";
  EXPECT_FALSE(fs::exists(root.webRoot() + "/tmp/jtsignal/ident.cache"));
  EXPECT_EQ(testsupport::httpRequest(webPort, "GET", "/?mod=ident", {}, {}, 2000).status, 0);
}

// Whether the process has a handler for SIGTERM (its SigCgt mask in /proc).
bool catchesSigterm(int pid) {
  const std::string status = testsupport::readFile("/proc/" + std::to_string(pid) + "/status");
  const size_t at = status.find("SigCgt:\t");
  if (at == std::string::npos) return false;
  return (std::stoull(status.substr(at + 8, 16), nullptr, 16) >> (SIGTERM - 1)) & 1;
}

TEST_F(ConsoleProcess, KeepsItsFilesInAPrivateRunFolderThatGoesWithIt) {
  startConsole({});
  std::vector<fs::path> folders;
  ASSERT_TRUE(waitFor(
      [&] {
        folders.clear();
        for (const auto& entry : fs::directory_iterator(tempFolder())) folders.push_back(entry.path());
        return !folders.empty();
      },
      20s))
      << "no run folder in TEMP; console output:\n" << testsupport::readFile(consoleLog());
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].filename().string().rfind("ovl4_quill-", 0), 0u) << folders[0];
  struct stat info {};
  ASSERT_EQ(::lstat(folders[0].c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(info.st_uid, ::geteuid());
  // SIGTERM before the console catches it would end it without its close steps.
  ASSERT_TRUE(waitFor([&] { return catchesSigterm(m_console->pid()); }, 20s));
  ASSERT_TRUE(endConsole()) << "the console did not end on SIGTERM";
  EXPECT_FALSE(fs::exists(folders[0])) << "the run folder outlived the console";
}

// A UDP socket bound to 0.0.0.0:port; invalid when the port is taken.
platform::UniqueFd bindUdp(int port) {
  platform::UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return platform::UniqueFd();
  return socket;
}

// Sends "AutoSrv" to 127.0.0.1:1611 and returns the reply (empty after 500 ms without one).
std::string askResponder() {
  platform::UniqueFd socket = bindUdp(0);
  sockaddr_in responder{};
  responder.sin_family = AF_INET;
  responder.sin_port = htons(1611);
  responder.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::sendto(socket.get(), "AutoSrv", 7, 0, reinterpret_cast<sockaddr*>(&responder), sizeof responder);
  pollfd wait{socket.get(), POLLIN, 0};
  if (::poll(&wait, 1, 500) != 1) return {};
  char reply[256];
  const ssize_t size = ::recv(socket.get(), reply, sizeof reply, 0);
  return size > 0 ? std::string(reply, static_cast<size_t>(size)) : std::string();
}

TEST_F(ConsoleProcess, ResponderStartedFromTheCommandLineLeavesItsPortFreeWhenTheConsoleEnds) {
  if (!bindUdp(1611).valid()) GTEST_SKIP() << "UDP port 1611 is taken on this machine";
  // --autojt stands first, but the responder answers with the --server address.
  startConsole({"--autojt", "--server", "10.9.8.7"});
  std::string reply;
  EXPECT_TRUE(waitFor([&] { return (reply = askResponder()) == "10.9.8.7"; }, 20s))
      << "reply \"" << reply << "\"; console output:\n" << testsupport::readFile(consoleLog());
  ASSERT_TRUE(endConsole()) << "the console did not end on SIGTERM";
  EXPECT_TRUE(bindUdp(1611).valid()) << "port 1611 still bound after the console ended";
}

}  // namespace
