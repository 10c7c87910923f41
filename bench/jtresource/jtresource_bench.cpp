// Times a media request answered from the cache by jtresource.cgi as a whole process (start,
// site configuration, session file, cache read, reply) against the static trivial CGI program,
// each started with posix_spawn as lighttpd does, with a full and a lean session file.
#include "bench/support/sample_question_set.h"
#include "bench/support/spawn_cgi.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/web_root.h"
#include "webexec/shared/runtime.h"

#include <boost/json/object.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 300;

// One timed run; exits when the reply is shorter than expected (the setup is wrong).
double timeOnce(const benchsupport::CgiSpawner& spawner, std::size_t expectBytes) {
  const benchsupport::CgiRun run = spawner.run();
  if (run.out.size() < expectBytes) {
    std::fprintf(stderr, "unexpected reply (%zu bytes): %.200s\n", run.out.size(), run.out.c_str());
    std::exit(1);
  }
  return run.ms;
}

}  // namespace

int main() {
  testsupport::TempWebRoot root;
  root.writeIdentCache("TUK", "sitekey", "127.0.0.1:1", "dorvik");
  // A running exam with a question set of the size the site exam server sends.
  const std::string soal = benchsupport::makeSampleQuestionSet(190 * 1024);
  const std::string id = webexec::getGUIDStr();
  boost::json::object s = {{"hasil", ""}, {"id_sess", ""}, {"id_login", "P1"}, {"id_pusat", 1}, {"id_peserta", 1},
                           {"ip_addr", "127.0.0.1"}, {"kdata", ""}, {"mpel", ""}, {"nama", "B"}, {"rsm_csum", ""},
                           {"rsm_idx", ""}, {"rsm_pair", ""}, {"rsm_tiket", ""}, {"rsm_soal", ""}, {"soal", soal},
                           {"stt", 120}, {"tfin", 0}, {"tiket", "T1"}};
  root.writeSession(id, s);
  const std::size_t mediaBytes = 40 * 1024;
  testsupport::writeFile(root.webRoot() + "/tmp/jtcache/pola.png", std::string(mediaBytes, 'p'));

  std::map<std::string, std::string> env = {{"GATEWAY_INTERFACE", "CGI/1.1"}, {"REQUEST_METHOD", "GET"},
                                            {"QUERY_STRING", "fdx=q2/x0/gambar/pola.png"},
                                            {"REMOTE_ADDR", "127.0.0.1"}, {"HTTP_COOKIE", "jtws=" + id},
                                            {"SERVER_PROTOCOL", "HTTP/1.1"}, {"PATH", "/usr/bin:/bin"}};
  const std::string htdocs = root.webRoot() + "/win32/htdocs";
  // A second session that holds almost nothing shows what loading the question set costs.
  const std::string leanId = webexec::getGUIDStr();
  s["soal"] = R"({"prefix": {}, "infix": {}})";
  root.writeSession(leanId, s);
  std::map<std::string, std::string> leanEnv = env;
  leanEnv["HTTP_COOKIE"] = "jtws=" + leanId;

  // Interleaved, so that a change in the machine's load hits all three alike.
  const benchsupport::CgiSpawner trivialRun({OVL_TRIVIAL_CGI, env, "", htdocs});
  const benchsupport::CgiSpawner relayRun({root.cgiPath("jtresource.cgi"), env, "", htdocs});
  const benchsupport::CgiSpawner leanRun({root.cgiPath("jtresource.cgi"), leanEnv, "", htdocs});
  std::vector<double> trivial, relay, lean;
  for (int i = 0; i < kRuns; ++i) {
    trivial.push_back(timeOnce(trivialRun, 1));
    relay.push_back(timeOnce(relayRun, mediaBytes));
    lean.push_back(timeOnce(leanRun, mediaBytes));
  }
  const double trivialMs = benchsupport::median(trivial);
  const double relayMs = benchsupport::median(relay);
  const double leanMs = benchsupport::median(lean);
  std::printf("runs each                                   %d\n", kRuns);
  std::printf("trivial CGI program                         %.3f ms\n", trivialMs);
  std::printf("jtresource cache hit, 40 KB file:\n");
  std::printf("  session with a %zu-byte question set     %.3f ms  (ratio %.2f)\n", soal.size(), relayMs,
              relayMs / trivialMs);
  std::printf("  session with an empty question set        %.3f ms  (ratio %.2f)\n", leanMs, leanMs / trivialMs);
  return 0;
}
