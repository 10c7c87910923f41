// Figures for the exam-delivery program: a logout, the identity step of a running exam with a
// 190 KB question set and a save of 20 answers in a 100-question set, each as a whole CGI
// process against a trivial CGI program (ratio of medians); and the session load and write-back
// of a 190 KB question set inside one process (median).
#include "bench/support/sample_question_set.h"
#include "common/encode.h"
#include "tests/support/process.h"
#include "tests/support/web_root.h"
#include "webexec/shared/runtime.h"
#include "webexec/shared/session.h"

#include <boost/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

using namespace testsupport;
using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Milliseconds of each run of a program with the given CGI environment and standard input.
double medianRunMs(const std::string& program, const std::map<std::string, std::string>& env,
                   const std::string& input, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs + runs / 10; ++i) {
    auto start = Clock::now();
    runProcess({program}, env, input);
    if (i >= runs / 10) times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return median(times);
}

std::string storeRunningExam(TempWebRoot& root, const std::string& soalText) {
  return root.storeSession(120, soalText, "127.0.0.1", webexec::getTickSec() + 36000);
}

std::map<std::string, std::string> cgiEnv(const std::string& query, const std::string& cookie, std::size_t body) {
  std::map<std::string, std::string> env = {{"GATEWAY_INTERFACE", "CGI/1.1"}, {"REQUEST_METHOD", body ? "POST" : "GET"},
                                            {"QUERY_STRING", query},          {"REMOTE_ADDR", "127.0.0.1"},
                                            {"HTTP_COOKIE", "jtws=" + cookie}};
  if (body) {
    env["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
    env["CONTENT_LENGTH"] = std::to_string(body);
  }
  return env;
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
    std::map<std::string, std::string> env = save               ? cgiEnv("mod=save", saving, saveBody.size())
                                             : which == "logout" ? cgiEnv("mod=logout", small, 0)
                                                                 : cgiEnv("mod=ident", running, 0);
    env["PATH"] = "/usr/bin:/bin";
    runProcess({"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=/tmp/jtproc.callgrind", jtproc}, env,
               save ? saveBody : std::string());
    return 0;
  }
  const double trivial = medianRunMs(TRIVIAL_CGI, cgiEnv("mod=logout", small, 0), "", runs);
  const double logout = medianRunMs(jtproc, cgiEnv("mod=logout", small, 0), "", runs);
  const double ident = medianRunMs(jtproc, cgiEnv("mod=ident", running, 0), "", runs);
  const double save = medianRunMs(jtproc, cgiEnv("mod=save", saving, saveBody.size()), saveBody, runs);
  std::printf("question sets: %zu bytes (identity step), %zu bytes / 100 questions (save)\n", big.size(),
              hundred.size());
  std::printf("trivial CGI:                 median %.3f ms\n", trivial);
  std::printf("logout:                      median %.3f ms  ratio %.2f  (goal < 2.0)\n", logout, logout / trivial);
  std::printf("identity of a running exam:  median %.3f ms  ratio %.2f  (goal < 3.0)\n", ident, ident / trivial);
  std::printf("save of 20 answers:          median %.3f ms  ratio %.2f  (goal < 3.0)\n", save, save / trivial);

  // The session step and write-back inside this process, as jtproc does them per request.
  webexec::setBasePathForTesting(root.webRoot());
  webexec::FieldList cookies;
  cookies.add("jtws", running);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    webexec::resetSessionForTesting();
    webexec::setBasePathForTesting(root.webRoot());
    auto start = Clock::now();
    std::string id;
    webexec::TP80Cli P80Cli;
    webexec::SiteConfig identList;
    webexec::doSessInit(cookies, "127.0.0.1", id, P80Cli, identList);
    P80Cli.change();
    webexec::doSessClose(id, P80Cli);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::printf("session load + write-back of %zu bytes: median %.3f ms  (goal < 5 ms)\n", big.size(), median(times));
  return 0;
}
