// The console as an operator runs it: ovl4_quill started offscreen as a real process on a copy of
// the staged tree against the site exam server simulator. It switches the web executor on from
// its command line, participants take exams through lighttpd, an abandoned exam is uploaded by
// the session timer, and ending the console leaves no web server and no responder behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/json.hpp>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/integration/console_process.h"
#include "tests/support/exam_site.h"
#include "tests/support/files.h"
#include "tests/support/http_client.h"
#include "tests/support/lighttpd.h"
#include "tests/support/network_namespace.h"
#include "tests/support/page_reply.h"
#include "tests/support/participant.h"
#include "tests/support/process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/web_root.h"

namespace {

using namespace consoletest;
using testsupport::Browser;
using testsupport::PageReply;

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
  const int webPort = startConsoleWithWebExecutor(sim.port());
  ASSERT_NE(webPort, 0);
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

TEST_F(ConsoleProcess, ResponderStartedFromTheCommandLineLeavesItsPortFreeWhenTheConsoleEnds) {
  // The discovery port is fixed: a network of the test's own keeps other tests' consoles off it.
  const std::string sharedNetwork = testsupport::enterOwnNetwork();
  if (!sharedNetwork.empty()) std::cout << sharedNetwork << ": the port is shared with the machine\n";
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
