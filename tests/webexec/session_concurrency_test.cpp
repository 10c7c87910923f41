// Parallel requests of one session (separate processes, as lighttpd runs them): changes of both
// survive, and a reader never sees a half-written session file.
#include "common/envelope.h"
#include "common/file.h"
#include "common/keys.h"
#include "tests/support/web_root.h"
#include "webexec/shared/runtime.h"
#include "webexec/shared/session.h"
#include "webexec/shared/session_store.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace testsupport;

namespace {

// Runs `body` as one request of the session in a child process.
pid_t requestInChild(const std::string& webRoot, const std::string& id,
                     const std::function<void(webexec::TP80Cli&)>& body) {
  // The parent gets the child's pid back at once; the child runs the whole request below and ends
  // in _exit, so it never returns into the test or runs the parent's exit handlers.
  pid_t pid = fork();
  if (pid != 0) return pid;
  webexec::SessionStore store(webRoot);
  webexec::FieldList cookies;
  cookies.add("jtws", id);
  std::string sessionId;
  webexec::TP80Cli P80Cli;
  webexec::SiteConfig identList;
  // Given the stored id in the jtws cookie, doSessInit is expected to load that session and leave
  // its id in sessionId; the exit code below reports whether it did.
  webexec::doSessInit(store, cookies, "10.0.0.5", sessionId, P80Cli, identList);
  body(P80Cli);
  std::error_code notStored;
  webexec::doSessClose(store, sessionId, P80Cli, notStored);
  // Exit code 0 when the request kept the session's id, 3 when it ended with another one.
  _exit(sessionId == id ? 0 : 3);
}

int waitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // The child's exit code, or -1 when it ended another way, such as by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string newStoredSession(const TempWebRoot& root) {
  webexec::SessionStore store(root.webRoot());
  webexec::TP80Cli P80Cli;
  webexec::doSessClear(P80Cli);
  // The same address that the child requests below give.
  P80Cli.change().ip_addr = "10.0.0.5";
  std::string id = webexec::getGUIDStr();
  std::error_code notStored;
  webexec::doSessCommit(store, id, P80Cli, notStored);
  return id;
}

}  // namespace

TEST(SessionConcurrency, OverlappingRequestsOfOneSessionKeepBothChanges) {
  TempWebRoot root;
  root.writeIdentCache("TUK", "key", "127.0.0.1:1", "web");
  std::string id = newStoredSession(root);
  pid_t slow = requestInChild(root.webRoot(), id, [](webexec::TP80Cli& P80Cli) {
    P80Cli.change().nama = "changed by the first";
    // The first request holds its session open for 300 ms; the second starts 100 ms in and closes
    // first, so both changes must survive two overlapping closes of one session.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  pid_t fast = requestInChild(root.webRoot(), id, [](webexec::TP80Cli& P80Cli) {
    P80Cli.change().tiket = "changed by the second";
  });
  EXPECT_EQ(waitExit(slow), 0);
  EXPECT_EQ(waitExit(fast), 0);
  auto s = root.readSession(id);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->at("nama").as_string(), "changed by the first");
  EXPECT_EQ(s->at("tiket").as_string(), "changed by the second");
}

TEST(SessionConcurrency, ReadersNeverSeeAHalfWrittenFile) {
  TempWebRoot root;
  root.writeIdentCache("TUK", "key", "127.0.0.1:1", "web");
  std::string id = newStoredSession(root);
  std::string key = common::loadEnvelopeKeys(root.webRoot()).sessionFileKey;
  pid_t writer = fork();
  if (writer == 0) {
    // Large question sets make each write long enough to be caught half way if it were not atomic.
    boost::json::object soal;
    for (int i = 0; i < 3000; ++i) soal["q" + std::to_string(i)] = std::string(60, 'x');
    webexec::SessionStore store(root.webRoot());
    webexec::TP80Cli P80Cli;
    P80Cli.change().soal = boost::json::value(soal);
    std::error_code notStored;
    // 150 commits, each carrying a question set of 3000 entries of 60 characters, more than 180 KB
    // of text per write.
    for (int i = 0; i < 150; ++i) {
      P80Cli.change().stt = i;
      webexec::doSessCommit(store, id, P80Cli, notStored);
    }
    _exit(0);
  }
  int reads = 0, broken = 0;
  // WNOHANG makes waitpid return 0 while the writer still runs, so the parent reads the file for
  // exactly as long as the writing goes on.
  while (waitpid(writer, nullptr, WNOHANG) == 0) {
    std::string text = common::getFileContent(root.sessionPath(id));
    ++reads;
    // A read counts as broken when the file is empty or getStrTranscode with the session file key
    // refuses its content.
    if (text.empty() || !common::getStrTranscode(text, key, false, text)) ++broken;
  }
  // Fewer reads would mean the loop hardly overlapped the writing, and zero broken reads would
  // then prove little.
  EXPECT_GT(reads, 10);
  EXPECT_EQ(broken, 0) << "of " << reads << " reads";
}
