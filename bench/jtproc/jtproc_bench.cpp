// The session load and write-back of a running exam with a 190 KB question set inside one
// process (median), as jtproc does them per request; the whole-process steps are measured by
// bench_cgi_steps. OVL_BENCH_PROFILE=ident|save|logout runs one step under callgrind instead.
#include "bench/support/sample_question_set.h"
#include "bench/support/spawn_cgi.h"
#include "common/encode.h"
#include "tests/support/process.h"
#include "tests/support/web_root.h"
#include "webexec/shared/runtime.h"
#include "webexec/shared/session.h"
#include "webexec/shared/session_store.h"

#include <boost/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

using namespace testsupport;
using Clock = std::chrono::steady_clock;

namespace {

std::string storeRunningExam(TempWebRoot& root, const std::string& soalText) {
  return root.storeSession(120, soalText, "127.0.0.1", webexec::getTickSec() + 36000);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 300;
  TempWebRoot root;
  root.writeIdentCache("TUK Bench", "key", "127.0.0.1:1", "dorvik");
  const std::string jtproc = root.cgiPath("jtproc.cgi");
  const std::string big = benchsupport::makeSampleQuestionSet(190 * 1024);
  const std::string hundred = benchsupport::makeSampleQuestionSet(1 << 30, 100);

  const std::string small = storeRunningExam(root, "");
  const std::string running = storeRunningExam(root, big);
  const std::string saving = storeRunningExam(root, hundred);
  std::string pload = "{";
  for (int q = 1; q <= 20; ++q) pload += std::string(q > 1 ? "," : "") + "\"q" + std::to_string(q * 3) + "\":\"x2\"";
  const std::string saveBody = "postFlag=0&pload=" + common::getSafeURI(pload + "}");

  if (std::getenv("OVL_BENCH_PROFILE")) {
    // Runs one identity step under callgrind instead of timing (for finding where time goes).
    const std::string which = std::getenv("OVL_BENCH_PROFILE");
    const bool save = which == "save";
    using benchsupport::cgiEnvironment;
    std::map<std::string, std::string> env = save               ? cgiEnvironment("mod=save", saving, saveBody.size())
                                             : which == "logout" ? cgiEnvironment("mod=logout", small)
                                                                 : cgiEnvironment("mod=ident", running);
    env["PATH"] = "/usr/bin:/bin";
    runProcess({"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=/tmp/jtproc.callgrind", jtproc}, env,
               save ? saveBody : std::string());
    return 0;
  }

  // The session step and write-back inside this process, as jtproc does them per request.
  webexec::FieldList cookies;
  cookies.add("jtws", running);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    webexec::SessionStore store(root.webRoot());
    std::string id;
    webexec::TP80Cli P80Cli;
    webexec::SiteConfig identList;
    webexec::doSessInit(store, cookies, "127.0.0.1", id, P80Cli, identList);
    P80Cli.change();
    std::error_code notStored;
    webexec::doSessClose(store, id, P80Cli, notStored);
    webexec::doSessRelease(store);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::printf("session load + write-back of %zu bytes: median %.3f ms  (goal < 5 ms)\n", big.size(),
              benchsupport::median(times));
  return 0;
}
