// N participants (200 by default) at once through lighttpd against sitesim: identity, login,
// exam start, 20 saves and finish each. Prints the wall time, requests per second, failed
// requests and the results that arrived.
#include "tests/support/lighttpd.h"
#include "tests/support/participant.h"
#include "tests/support/temp_folder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace testsupport;

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, which would run no participants at all.
  const int participants = argc > 1 ? std::atoi(argv[1]) : 200;
  const int saves = argc > 2 ? std::atoi(argv[2]) : 20;
  TempFolder bank;
  // The bank is built for exactly this many participants, and its location is passed to sitesim on
  // its command line.
  SitesimServer sim({"--bank", makeCrowdBank(bank.path(), participants)});
  TempWebRoot root;
  root.writeIdentCache("TUK Beban", "b7Qe92LxT4mZ", sim.hostPort(), "dorvik");
  // The connection limit is raised to 1024 so that many participants can hold connections at once.
  LighttpdServer server(root, "server.max-connections = 1024\r\n");
  if (!sim.started() || !server.started()) {
    std::fprintf(stderr, "could not start sitesim or lighttpd\n");
    return 1;
  }
  // runs is sized before any thread starts and each thread writes only its own slot, so no lock is
  // needed.
  std::vector<ParticipantRun> runs(participants);
  std::vector<std::thread> threads;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < participants; ++i) {
    // i is captured by value. Odd participants take MTK and even ones IPA, with logins P1000,
    // P1001 and so on.
    threads.emplace_back([&, i] {
      runs[i] = runWholeExam(server.port(), "P" + std::to_string(1000 + i), "C" + std::to_string(1000 + i),
                             i % 2 ? "MTK" : "IPA", saves);
    });
  }
  for (auto& thread : threads) thread.join();
  // The wall time includes creating and joining the threads.
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int requests = 0, failed = 0, finished = 0;
  for (const auto& run : runs) {
    requests += run.requests;
    failed += run.failed;
    finished += run.finished ? 1 : 0;
    // An error is printed only while the running total of failed requests is below 5, which keeps
    // stderr short.
    if (!run.error.empty() && failed < 5) std::fprintf(stderr, "%s\n", run.error.c_str());
  }
  int results = 0;
  // Each C6 request that sitesim recorded counts as one result that arrived.
  for (const auto& entry : sim.record()) results += entry.as_object().at("req").as_string() == "C6";
  std::printf("%d participants, %d saves each, %d cores\n", participants, saves, std::thread::hardware_concurrency());
  std::printf("wall time %.2f s, %d requests, %.0f requests/s, %d failed requests\n", seconds, requests,
              requests / seconds, failed);
  std::printf("%d exams finished, %d results arrived at the site exam server\n", finished, results);
  // The exit code is 0 only when no request failed and one result arrived per participant.
  return failed == 0 && results == participants ? 0 : 1;
}
