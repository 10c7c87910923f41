// The web executor under the faults of a test site: a hanging site exam server during a finish,
// a full disk, a kept copy that cannot be written, an uncountable question set, a flood of tiny
// fields, files left behind, another participant on a running exam, and kill -9 during saves.
#include "common/keys.h"
#include "common/unsent_results.h"
#include "tests/support/exam_site.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "webexec/shared/runtime.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <random>
#include <thread>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

const std::string kRestartNotStored =
    "jtwDialogShow(1,\"[3121] Tidak dapat melakukan validasi sesi ujian\",[{btn:\"batal\",act:\"jtwRestart();\"}],true);";
const std::string kRestartNoServer =
    "jtwDialogShow(1,\"[1001] Tidak dapat menghubungi server\",[{btn:\"batal\",act:\"jtwRestart();\"}],true);";

class Faults : public ExamSite {
 protected:
  void TearDown() override {
    if (!m_mounted.empty()) ::umount2(m_mounted.c_str(), MNT_DETACH);
  }

  void startExam(Browser& browser, const std::string& id = "P0001", const std::string& code = "ABC123") {
    login(browser, id, code);
    step(browser, "/?mod=exam&mpel=MTK&uid=a");
    PageReply started = step(browser, "/?mod=exam&mpel=MTK&uid=b");
    ASSERT_EQ(started.script.back(), "jtwKickStart();");
  }

  boost::json::value soalOf(const boost::json::object& session) {
    return boost::json::parse(std::string(session.at("soal").as_string()));
  }
  std::int64_t hitOf(const boost::json::object& session, const std::string& question, const std::string& option) {
    return soalOf(session).at("infix").at(question).at(option).at("hit").as_int64();
  }

  // Puts the session folder on a tmpfs of `bytes` holding the sessions there now; false (and the
  // test skips) where mounting is not permitted.
  bool sessionFolderOnSmallDisk(std::size_t bytes) {
    const std::string folder = root.webRoot() + "/tmp/jtsess";
    const std::string saved = root.webRoot() + "/tmp/jtsess-saved";
    fs::rename(folder, saved);
    fs::create_directory(folder);
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      fs::remove(folder);
      fs::rename(saved, folder);
      return false;
    }
    m_mounted = folder;
    for (const auto& entry : fs::directory_iterator(saved)) fs::copy(entry.path(), folder + "/" + entry.path().filename().string());
    return true;
  }
  // Fills the session folder's disk up to the last bytes.
  void fillDisk() {
    const std::string filler = m_mounted + "/filler";
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(fd, 0);
    std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
  }
  void freeDisk() { fs::remove(m_mounted + "/filler"); }

  // A request of this browser's session as another tab sends it, with a long wait for the reply.
  PageReply saveWithCookie(const std::string& cookie, const std::string& form) {
    HttpResult r = httpRequest(server->port(), "POST", "/?mod=save",
                               {{"Cookie", "jtws=" + cookie}, {"Content-Type", "application/x-www-form-urlencoded"}},
                               form, 200000);
    EXPECT_EQ(r.status, 200);
    return parsePageReply(r.body);
  }

  std::vector<std::string> keptFiles(const std::string& ending) const {
    std::vector<std::string> names;
    const std::string folder = common::unsentResultFolder(root.webRoot());
    if (!fs::is_directory(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() == ending) names.push_back(entry.path().string());
    }
    return names;
  }

  std::string m_mounted;
};

}  // namespace

TEST_F(Faults, TwoFinishesAtOnceWhileTheResultPostHangsPostOnlyOnce) {
  Browser browser(server->port());
  startExam(browser);
  const std::string cookie = browser.cookie("jtws");
  ASSERT_TRUE(sim->addFault("mod=C6&kind=delay&ms=35000&count=1"));
  const std::string form = "postFlag=1&pload=" + ploadField({{"q1", "x2"}});
  auto first = std::async(std::launch::async, [&] { return saveWithCookie(cookie, form); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto second = std::async(std::launch::async, [&] { return saveWithCookie(cookie, "postFlag=1&pload=" + ploadField({{"q1", "x1"}})); });
  PageReply one = first.get();
  PageReply two = second.get();
  EXPECT_EQ(recorded("C6").size(), 1u) << "the waiting finish must not post again";
  EXPECT_TRUE(one.wellFormed && two.wellFormed);
  // The reload after both shows the subject list, not the exam.
  EXPECT_EQ(session(browser)->at("stt").as_int64(), 101);
  EXPECT_TRUE(session(browser)->at("tiket").as_string().empty());
}

TEST_F(Faults, ASaveOnAFullDiskIsNeverConfirmed) {
  Browser browser(server->port());
  startExam(browser);
  if (!sessionFolderOnSmallDisk(4u << 20)) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  fillDisk();
  PageReply refused = step(browser, "/?mod=save", "postFlag=0&pload=" + ploadField({{"q1", "x2"}}));
  EXPECT_EQ(refused.script, std::vector<std::string>{kRestartNotStored});
  EXPECT_EQ(hitOf(*session(browser), "q1", "x2"), 0);

  freeDisk();
  PageReply saved = step(browser, "/?mod=save", "postFlag=0&pload=" + ploadField({{"q1", "x2"}}));
  EXPECT_EQ(saved.script.back(), "jtwContinueUjian();");
  EXPECT_EQ(hitOf(*session(browser), "q1", "x2"), 1);
}

TEST_F(Faults, AFinishWhoseSessionCannotBeWrittenPostsItsResultOnce) {
  Browser browser(server->port());
  startExam(browser);
  step(browser, "/?mod=save", "postFlag=0&pload=" + ploadField({{"q1", "x2"}}));
  if (!sessionFolderOnSmallDisk(4u << 20)) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  fillDisk();
  PageReply refused = step(browser, "/?mod=save", "postFlag=1&pload=" + ploadField({{"q2", "x1"}}));
  EXPECT_EQ(refused.script, std::vector<std::string>{kRestartNotStored});
  ASSERT_EQ(recorded("C6").size(), 1u);
  EXPECT_EQ(session(browser)->at("stt").as_int64(), 120) << "the file still holds the running exam";

  freeDisk();
  PageReply finished = step(browser, "/?mod=save", "postFlag=1&pload=" + ploadField({{"q2", "x1"}}));
  EXPECT_EQ(recorded("C6").size(), 1u) << "a ticket's result is posted once";
  EXPECT_EQ(session(browser)->at("stt").as_int64(), 101);
  EXPECT_FALSE(finished.scriptStartingWith("vorOvlObj.sdata").empty()) << "the result is shown";
}

TEST_F(Faults, AFinishThatCanNeitherPostNorKeepLeavesTheExamRunning) {
  Browser browser(server->port());
  startExam(browser);
  // A file where the kept folder belongs: not even root can write into it.
  writeFile(common::unsentResultFolder(root.webRoot()), "in the way");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(sim->addFault("mod=C6&kind=status&code=500&count=1"));
  PageReply refused = step(browser, "/?mod=save", "postFlag=1&pload=" + ploadField({{"q1", "x2"}}));
  EXPECT_EQ(refused.script, std::vector<std::string>{kRestartNoServer});
  auto running = session(browser);
  EXPECT_EQ(running->at("stt").as_int64(), 120);
  EXPECT_EQ(hitOf(*running, "q1", "x2"), 1) << "the answers stay";
  EXPECT_EQ(soalOf(*running).at("prefix").at("fin").to_number<std::int64_t>(), 0) << "and the exam is not marked finished";

  fs::remove(common::unsentResultFolder(root.webRoot()));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(sim->addFault("mod=C6&kind=status&code=500&count=1"));
  step(browser, "/?mod=save", "postFlag=1&pload=" + ploadField({{"q1", "x2"}}));
  EXPECT_EQ(session(browser)->at("stt").as_int64(), 101);
  EXPECT_EQ(keptFiles(".res").size(), 1u) << "the answers wait for the console's resend";
}

TEST_F(Faults, AQuestionSetThatCannotBeCountedIsKeptWhole) {
  Browser browser(server->port());
  startExam(browser);
  step(browser, "/?mod=save", "postFlag=0&pload=" + ploadField({{"q1", "x2"}}));
  auto stored = session(browser);
  boost::json::value soal = soalOf(*stored);
  soal.at("infix").at("q2").at("opt").as_object().erase("jenis");
  (*stored)["soal"] = boost::json::serialize(soal);
  root.writeSession(browser.cookie("jtws"), *stored);

  step(browser, "/?mod=save", "postFlag=1&pload=" + ploadField({{"q3", "x1"}}));
  EXPECT_TRUE(recorded("C6").empty());
  EXPECT_EQ(session(browser)->at("stt").as_int64(), 101);
  auto kept = keptFiles(".unc");
  ASSERT_EQ(kept.size(), 1u);
  common::UncountedExam exam;
  ASSERT_TRUE(common::readUncountedExam(readFile(kept[0]), common::loadEnvelopeKeys(root.webRoot()).sessionFileKey, exam));
  EXPECT_EQ(exam.tiket, std::string(stored->at("tiket").as_string()));
  EXPECT_NE(exam.reason.find("jenis"), std::string::npos) << exam.reason;
  auto keptSoal = boost::json::parse(exam.soal);
  EXPECT_EQ(keptSoal.at("infix").at("q1").at("x2").at("hit").as_int64(), 1);
  EXPECT_EQ(keptSoal.at("infix").at("q3").at("x1").at("hit").as_int64(), 1);
}

TEST_F(Faults, AnotherParticipantDoesNotInheritARunningExam) {
  Browser browser(server->port());
  startExam(browser);
  step(browser, "/?mod=save", "postFlag=0&pload=" + ploadField({{"q1", "x2"}}));
  const std::string formerTicket(session(browser)->at("tiket").as_string());

  login(browser, "P0003", "UNF001");  // refused by the server: nothing changes
  login(browser, "P0002", "XYZ789");
  auto now = session(browser);
  EXPECT_EQ(now->at("id_login").as_string(), "P0002");
  EXPECT_TRUE(now->at("tiket").as_string().empty());
  EXPECT_TRUE(now->at("soal").as_string().empty());

  // The former participant's exam is set aside with its answers, for the console to upload.
  int asideCount = 0;
  for (const std::string& id : root.sessionIds()) {
    if (id == browser.cookie("jtws")) continue;
    auto aside = root.readSession(id);
    ASSERT_TRUE(aside);
    EXPECT_EQ(aside->at("id_login").as_string(), "P0001");
    EXPECT_EQ(aside->at("stt").as_int64(), 120);
    EXPECT_EQ(std::string(aside->at("tiket").as_string()), formerTicket);
    EXPECT_EQ(hitOf(*aside, "q1", "x2"), 1);
    ++asideCount;
  }
  EXPECT_EQ(asideCount, 1);

  // The new participant's exam gets a ticket of its own.
  step(browser, "/?mod=exam&mpel=MTK&uid=c");
  auto tickets = recorded("C4");
  ASSERT_FALSE(tickets.empty());
  EXPECT_NE(std::string(session(browser)->at("tiket").as_string()), formerTicket);
}

TEST_F(Faults, AFloodOfTinyFieldsGetsTheEmptyReplyAndLeavesNothing) {
  std::string body;
  body.reserve(16u << 20);
  while (body.size() < (16u << 20)) body += "a&";
  for (const std::string program : {"jtproc.cgi", "jtresource.cgi", "jtresdata.cgi"}) {
    SCOPED_TRACE(program);
    CgiCall call;
    call.method = "POST";
    call.query = program == "jtproc.cgi" ? "mod=save" : "fdx=x";
    call.contentType = "application/x-www-form-urlencoded";
    call.body = body;
    CgiResult result = root.runCgi(program, call);
    EXPECT_EQ(result.exitCode, 0);
    if (program != "jtproc.cgi") continue;  // the others never read the body: an ordinary request
    EXPECT_TRUE(result.body.empty()) << "the frame's empty reply";
    EXPECT_TRUE(root.sessionIds().empty()) << "a request over the limit makes no session";
  }
}

TEST_F(Faults, NoFilesAreLeftBehind) {
  const std::string folder = root.webRoot() + "/tmp/jtsess";
  // A request without a cookie leaves one session file and nothing else.
  CgiCall fresh;
  fresh.query = "mod=ident";
  ASSERT_EQ(root.runCgi("jtproc.cgi", fresh).exitCode, 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  ASSERT_EQ(names.size(), 1u);
  const std::string freshId = names[0];

  // An expired session goes with its lock file; a killed writer's old temporary file goes when
  // the next new session is made; a young one (a writer at work) stays.
  const std::string expired = root.storeSession(101);
  writeFile(root.sessionPath(expired) + ".lock", "");
  const auto old = std::chrono::system_clock::now() - std::chrono::hours(1);
  const timespec times[2] = {{std::chrono::system_clock::to_time_t(old), 0}, {std::chrono::system_clock::to_time_t(old), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, root.sessionPath(expired).c_str(), times, 0), 0);
  writeFile(root.sessionPath(freshId) + ".tmp99999", std::string(1000, 'x'));
  ASSERT_EQ(::utimensat(AT_FDCWD, (root.sessionPath(freshId) + ".tmp99999").c_str(), times, 0), 0);
  writeFile(root.sessionPath(freshId) + ".tmp99998", "busy");

  CgiCall again;
  again.query = "mod=ident";
  again.cookie = "jtws=" + expired;
  CgiResult result = root.runCgi("jtproc.cgi", again);
  EXPECT_FALSE(fs::exists(root.sessionPath(expired)));
  EXPECT_FALSE(fs::exists(root.sessionPath(expired) + ".lock"));
  EXPECT_FALSE(fs::exists(root.sessionPath(freshId) + ".tmp99999"));
  EXPECT_TRUE(fs::exists(root.sessionPath(freshId) + ".tmp99998"));
  EXPECT_TRUE(fs::exists(root.sessionPath(jtwsCookie(result))));
}

namespace {

// One jtproc process fed a save; killed with SIGKILL after `killAfter` unless it ended first.
// Returns what it wrote to its stdout until then.
std::string saveKilledAfter(const TempWebRoot& root, const std::string& cookie, const std::string& body,
                            std::chrono::microseconds killAfter) {
  int in[2];
  int out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
  const std::string program = root.cgiPath("jtproc.cgi");
  const std::string workDir = root.webRoot() + "/win32/htdocs";
  std::vector<std::string> env = {"GATEWAY_INTERFACE=CGI/1.1", "REQUEST_METHOD=POST", "QUERY_STRING=mod=save",
                                  "REMOTE_ADDR=127.0.0.1", "SCRIPT_NAME=/jtproc.cgi", "PATH=/usr/bin:/bin",
                                  "HTTP_COOKIE=jtws=" + cookie, "CONTENT_TYPE=application/x-www-form-urlencoded",
                                  "CONTENT_LENGTH=" + std::to_string(body.size())};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::close(in[1]);
    ::close(out[0]);
    if (::chdir(workDir.c_str()) != 0) ::_exit(126);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  if (::write(in[1], body.data(), body.size()) < 0) {
    // the process may already be gone; its output tells
  }
  ::close(in[1]);
  const auto deadline = std::chrono::steady_clock::now() + killAfter;
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  std::string output;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      output.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) break;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // What the process wrote before it died is what the client could have seen.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  return output;
}

}  // namespace

TEST_F(Faults, EveryConfirmedSaveSurvivesAKillAtAnyMoment) {
  Browser browser(server->port());
  startExam(browser);
  // A session of about 3 MB, so that its write takes a while.
  auto stored = session(browser);
  boost::json::value soal = soalOf(*stored);
  soal.at("prefix").as_object()["pad"] = std::string(3u << 20, 'p');
  (*stored)["soal"] = boost::json::serialize(soal);
  const std::string cookie = browser.cookie("jtws");
  root.writeSession(cookie, *stored);
  // Every option of the one-choice questions, taken in turn.
  std::vector<std::pair<std::string, std::string>> choices;
  for (const auto& q : soal.at("infix").as_object()) {
    const auto& question = q.value().as_object();
    if (question.at("opt").at("sdx").to_number<int>() != 0) continue;
    for (const auto& o : question) {
      if (o.key().starts_with("x") && o.key() != "x0" && o.value().is_object()) choices.emplace_back(q.key(), o.key());
    }
  }
  ASSERT_FALSE(choices.empty());

  // The kills fall anywhere within one and a half times what a whole save takes now (the machine
  // may be busy), so some saves end before their kill and most do not.
  const auto timed = std::chrono::steady_clock::now();
  const auto& [firstQuestion, firstOption] = choices[0];
  ASSERT_NE(saveKilledAfter(root, cookie, "postFlag=0&pload=" + ploadField({{firstQuestion, firstOption}}),
                            std::chrono::seconds(60))
                .find("jtwContinueUjian();"),
            std::string::npos);
  const auto window = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - timed) * 3 / 2;

  // A bounded run: as many saves as fit in the time, each killed at a random moment.
  std::mt19937 random(12345);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  int confirmed = 0;
  int runs = 0;
  for (int i = 1; std::chrono::steady_clock::now() < end; ++i, ++runs) {
    const auto& [question, option] = choices[static_cast<std::size_t>(i) % choices.size()];
    const std::string output = saveKilledAfter(root, cookie, "postFlag=0&pload=" + ploadField({{question, option}}),
                                               std::chrono::microseconds(random() % (window.count() + 1)));
    if (output.find("jtwContinueUjian();") == std::string::npos) continue;
    ++confirmed;
    auto after = root.readSession(cookie);
    ASSERT_TRUE(after) << "run " << i;
    ASSERT_EQ(hitOf(*after, question, option), 1) << "run " << i << ": a confirmed answer was lost";
  }
  std::printf("kill -9 during saves of a 3 MB session: %d runs within %lld us each, %d confirmed, none lost\n", runs,
              static_cast<long long>(window.count()), confirmed);
}
