// Page steps as a participant waits for them: each step as a whole CGI process, started the way
// lighttpd starts it, interleaved with a static trivial CGI program; medians per batch, the
// ratio to the trivial program per batch, and the child's page faults. Then requests per second
// through lighttpd under wrk, against the trivial program measured before and after each step.
// Usage: bench_cgi_steps [runs per batch (60)] [batches (5)] [wrk seconds, 0 = skip (5)]
// OVL_BENCH_ONLY=text keeps only the steps whose name starts with `text` (and the trivial CGI),
// for profiling one step: perf record -g -- bench_cgi_steps 200 1 0.
// OVL_BENCH_HOLD=folder writes one shell script per kept step into `folder` (the program with its
// environment and body), keeps the web root until a line is read from stdin, and measures nothing:
// for valgrind, strace or perf on one step.
// OVL_BENCH_VARIANTS="name=folder,..." adds the rows of each step once more for the CGI programs
// in each folder (other builds), interleaved with the rest: before/after figures in one run.
#include "bench/cgi_steps/exam_fixture.h"
#include "bench/cgi_steps/wrk_run.h"
#include "bench/support/spawn_cgi.h"
#include "tests/support/lighttpd.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace benchsupport;

namespace {

// A measured step: one prepared call, or several taken in turn (one per session, so that each
// run finds its session as a participant's next request does).
struct Step {
  std::string name;
  std::vector<CgiSpawner> spawners;
  std::size_t minReplyBytes;  // a shorter reply means the set-up is wrong
  std::vector<double> batchMs, ratios, faults;
  std::size_t replyBytes = 0;
  std::size_t next = 0;

  CgiRun run() {
    const CgiSpawner& spawner = spawners[next];
    next = (next + 1) % spawners.size();
    return spawner.run();
  }
};

Step makeStep(const ExamFixture& fixture, const std::string& name, const std::string& program,
              std::map<std::string, std::string> env, const std::string& body, std::size_t minReplyBytes) {
  env["SCRIPT_NAME"] = "/" + program.substr(program.find_last_of('-') + 1);  // without a variant's prefix
  std::vector<CgiSpawner> spawners;
  spawners.emplace_back(CgiCall{fixture.htdocs + "/" + program, std::move(env), body, fixture.htdocs});
  return Step{name, std::move(spawners), minReplyBytes, {}, {}, {}};
}

// The step once per session, the sessions taken in turn.
Step makeRotatingStep(const ExamFixture& fixture, const std::string& name, const std::string& program,
                      const std::string& query, const std::vector<std::string>& sessions, std::size_t minReplyBytes) {
  Step step = makeStep(fixture, name, program, cgiEnvironment(query, sessions.front()), "", minReplyBytes);
  for (std::size_t i = 1; i < sessions.size(); ++i) {
    CgiCall call = step.spawners.front().call();
    call.environment = cgiEnvironment(query, sessions[i]);
    call.environment["SCRIPT_NAME"] = step.spawners.front().call().environment.at("SCRIPT_NAME");
    step.spawners.emplace_back(std::move(call));
  }
  return step;
}

// The five page steps, for the programs named with `prefix` ("" for this build's).
void addSteps(const ExamFixture& fixture, const std::string& prefix, const std::string& label,
              std::vector<Step>& steps) {
  steps.push_back(makeStep(fixture, "logout" + label, prefix + "jtproc.cgi",
                           cgiEnvironment("mod=logout", fixture.smallExam), "", 100));
  // A reload rewrites the session once the second has turned (the remaining time in the set
  // changes): with 64 sessions in turn each run writes; asked again within the same second, the
  // session encodes to the text it was loaded from and is not written.
  // Each set of programs has sessions of its own, so that no run finds a session another one has
  // just written.
  steps.push_back(makeRotatingStep(fixture, "identity step, 64 exams in turn (each writes)" + label,
                                   prefix + "jtproc.cgi", "mod=ident", fixture.runningExams(64), fixture.bigSet.size()));
  steps.push_back(makeStep(fixture, "identity step, same exam in the same second (no write)" + label,
                           prefix + "jtproc.cgi", cgiEnvironment("mod=ident", fixture.runningExams(1).front()), "",
                           fixture.bigSet.size()));
  steps.push_back(makeStep(fixture, "save of 20 answers, 100 questions" + label, prefix + "jtproc.cgi",
                           cgiEnvironment("mod=save", fixture.savingExam, fixture.saveBody.size()), fixture.saveBody,
                           100));
  steps.push_back(makeStep(fixture, "media relay cache hit (40 KB, 195 KB set session)" + label,
                           prefix + "jtresource.cgi", cgiEnvironment(fixture.mediaQuery, fixture.runningExam), "",
                           fixture.mediaBytes));
  // Control: the same hit whose session holds no question set, so the difference is what
  // loading and checking the whole sealed session costs before the cache is looked at.
  steps.push_back(makeStep(fixture, "media relay cache hit, control: session without a set" + label,
                           prefix + "jtresource.cgi", cgiEnvironment(fixture.mediaQuery, fixture.bareExam), "",
                           fixture.mediaBytes));
  steps.push_back(makeStep(fixture, "asset from the archive (30 KB)" + label, prefix + "jtresdata.cgi",
                           cgiEnvironment(fixture.assetQuery, ""), "", fixture.assetBytes));
}

// A quoted word for sh.
std::string shellWord(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void holdForTools(const std::vector<Step>& steps, const std::string& folder) {
  std::filesystem::create_directories(folder);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const CgiCall& call = steps[i].spawners.front().call();
    const std::string base = folder + "/step" + std::to_string(i);
    testsupport::writeFile(base + ".body", call.body);
    std::string script = "#!/bin/sh\n# " + steps[i].name + "\n# usage: " + base + ".sh [tool and its options]\n";
    script += "cd " + shellWord(call.workDir) + " || exit 1\nexec env -i";
    for (const auto& [name, value] : call.environment) script += " " + shellWord(name + "=" + value);
    script += " \"$@\" " + shellWord(call.program) + " <" + shellWord(base + ".body") + "\n";
    testsupport::writeFile(base + ".sh", script);
    std::filesystem::permissions(base + ".sh", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    std::printf("%s.sh  %s\n", base.c_str(), steps[i].name.c_str());
  }
  std::printf("the web root stays until a line is read\n");
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);
}

// name=folder pairs of OVL_BENCH_VARIANTS.
std::vector<std::pair<std::string, std::string>> variants() {
  std::vector<std::pair<std::string, std::string>> list;
  const char* text = std::getenv("OVL_BENCH_VARIANTS");
  std::stringstream entries(text ? text : "");
  for (std::string entry; std::getline(entries, entry, ',');) {
    const auto equals = entry.find('=');
    if (equals != std::string::npos) list.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
  }
  return list;
}

void runBatches(std::vector<Step>& steps, int runs, int batches) {
  for (int batch = 0; batch < batches; ++batch) {
    std::vector<std::vector<double>> times(steps.size());
    std::vector<std::vector<double>> faults(steps.size());
    for (int i = 0; i < runs + 5; ++i) {
      for (std::size_t s = 0; s < steps.size(); ++s) {
        const CgiRun run = steps[s].run();
        if (run.out.size() < steps[s].minReplyBytes) {
          std::fprintf(stderr, "%s: unexpected reply (%zu bytes): %.300s\n", steps[s].name.c_str(), run.out.size(),
                       run.out.c_str());
          std::exit(1);
        }
        steps[s].replyBytes = run.out.size();
        if (i < 5) continue;  // warm-up: page cache, session files in their steady state
        times[s].push_back(run.ms);
        faults[s].push_back(static_cast<double>(run.minorFaults + run.majorFaults));
      }
    }
    const double trivial = median(times[0]);
    for (std::size_t s = 0; s < steps.size(); ++s) {
      steps[s].batchMs.push_back(median(times[s]));
      steps[s].ratios.push_back(median(times[s]) / trivial);
      steps[s].faults.push_back(median(faults[s]));
    }
  }
}

void printProcessTable(const std::vector<Step>& steps, int runs, int batches) {
  std::printf("\nwhole processes (posix_spawn, body on a pipe), %d batches of %d interleaved runs each\n", batches,
              runs);
  std::printf("%-62s %9s %8s %15s %7s %8s\n", "step", "median ms", "x trivial", "x range", "faults", "reply B");
  for (const Step& step : steps) {
    const auto [low, high] = std::minmax_element(step.ratios.begin(), step.ratios.end());
    std::printf("%-62s %9.3f %8.2f %7.2f-%-7.2f %7.0f %8zu\n", step.name.c_str(), median(step.batchMs),
                median(step.ratios), *low, *high, median(step.faults), step.replyBytes);
  }
}

// The identity step's reply size; the trivial program with a body this large tells what the
// reply's size alone costs a process and lighttpd.
std::size_t identityReplyBytes(const ExamFixture& fixture) {
  const CgiSpawner identity({fixture.htdocs + "/jtproc.cgi", cgiEnvironment("mod=ident", fixture.runningExam), "",
                             fixture.htdocs});
  const std::string out = identity.run().out;
  const std::size_t headEnd = out.find("\r\n\r\n");
  return headEnd == std::string::npos ? 0 : out.size() - headEnd - 4;
}

void printLighttpdTable(const ExamFixture& fixture, std::size_t bigReplyBytes, int seconds) {
  testsupport::LighttpdServer server(fixture.root, "server.max-connections = 1024\r\n");
  if (!server.started()) {
    std::fprintf(stderr, "lighttpd did not start; see %s\n", server.logFile().c_str());
    std::exit(1);
  }
  const std::vector<std::string> identCookies = fixture.runningExams(64);
  const std::vector<std::string> logoutCookies = fixture.runningExams(64);
  struct Row {
    const char* name;
    std::string path;
    const std::vector<std::string>* cookies;
  };
  const std::vector<std::string> none;
  const std::vector<Row> rows = {{"trivial C++ CGI, the identity step's reply size",
                                  "/trivial.cgi?bytes=" + std::to_string(bigReplyBytes), &none},
                                 {"identity step, 64 running exams (195 KB set)", "/?mod=ident", &identCookies},
                                 {"logout, 64 running exams (cleared after their first)", "/?mod=logout", &logoutCookies},
                                 {"asset from the archive (30 KB)", "/js/app.js", &none}};
  const std::string scratch = fixture.root.webRoot() + "/tmp";
  std::printf("\nthrough lighttpd, wrk 2 threads x 16 connections, %d s each, cookies rotating\n", seconds);
  std::printf("%-62s %10s %12s %12s %8s %7s\n", "step", "req/s", "trivial pre", "trivial post", "ratio", "failed");
  for (const Row& row : rows) {
    const WrkFigures before = runWrk(server.port(), "/trivial.cgi", none, seconds, scratch);
    const WrkFigures step = runWrk(server.port(), row.path, *row.cookies, seconds, scratch);
    const WrkFigures after = runWrk(server.port(), "/trivial.cgi", none, seconds, scratch);
    const double trivial = (before.requestsPerSecond + after.requestsPerSecond) / 2;
    std::printf("%-62s %10.0f %12.0f %12.0f %8.2f %7ld\n", row.name, step.requestsPerSecond,
                before.requestsPerSecond, after.requestsPerSecond, step.requestsPerSecond / trivial,
                step.failed + before.failed + after.failed);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 60;
  const int batches = argc > 2 ? std::atoi(argv[2]) : 5;
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 5;
  ExamFixture fixture;
  std::printf("question set %zu bytes, its session file %zu bytes; 100-question set session %zu bytes; "
              "session without a set %zu bytes\n",
              fixture.bigSet.size(), fixture.sessionFileBytes(fixture.runningExam),
              fixture.sessionFileBytes(fixture.savingExam), fixture.sessionFileBytes(fixture.bareExam));

  std::vector<Step> steps;
  const std::size_t bigReplyBytes = identityReplyBytes(fixture);
  steps.push_back(makeStep(fixture, "trivial C++ CGI (static)", "trivial.cgi",
                           cgiEnvironment("mod=logout", fixture.smallExam), "", 2));
  steps.push_back(makeStep(fixture, "trivial C++ CGI, the identity step's reply size", "trivial.cgi",
                           cgiEnvironment("bytes=" + std::to_string(bigReplyBytes), ""), "", bigReplyBytes));
  // Control for the media cache hit: what its reply's size alone costs a process.
  steps.push_back(makeStep(fixture, "trivial C++ CGI, control: the media reply's size", "trivial.cgi",
                           cgiEnvironment("bytes=" + std::to_string(fixture.mediaBytes), ""), "", fixture.mediaBytes));
  addSteps(fixture, "", "", steps);
  for (const auto& [name, folder] : variants()) {
    for (const char* program : {"jtproc.cgi", "jtresource.cgi", "jtresdata.cgi"}) {
      std::filesystem::copy_file(folder + "/" + program, fixture.htdocs + "/" + name + "-" + program,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    addSteps(fixture, name + "-", " [" + name + "]", steps);
  }
  if (const char* only = std::getenv("OVL_BENCH_ONLY")) {
    const std::string keep = only;
    std::erase_if(steps, [&](const Step& step) {
      return step.name.rfind("trivial", 0) != 0 && step.name.rfind(keep, 0) != 0;
    });
  }
  if (const char* hold = std::getenv("OVL_BENCH_HOLD")) {
    holdForTools(steps, hold);
    return 0;
  }
  runBatches(steps, runs, batches);
  printProcessTable(steps, runs, batches);
  if (seconds > 0) printLighttpdTable(fixture, bigReplyBytes, seconds);
  return 0;
}
