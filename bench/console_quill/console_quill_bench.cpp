// Prints the console's figures: time and peak memory of the DHCP range check for CIDR 24, 16, 8
// and 1, and the time from starting the console to its window being shown (offscreen, no
// VirtualBox), as medians of several runs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/spawn_cgi.h"
#include "console/core/dhcp_range.h"
#include "console/core/prompter.h"
#include "console/ui/tf_utama.h"

namespace {

using benchsupport::median;

long long nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Peak resident memory (KiB) of a child that runs `work` and exits.
template <typename Work>
long childPeakKiB(Work work) {
  // Forking means the peak resident size that wait4 reports belongs to the child alone. The child
  // starts out with this process's memory, which is why benchValidate subtracts the peak of a
  // child that does nothing.
  const pid_t child = ::fork();
  if (child == 0) {
    work();
    // _Exit skips atexit handlers and does not flush stdio. Without it, output that the parent had
    // buffered but not yet written would be printed a second time by the child.
    std::_Exit(0);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  // wait4 fills usage with the child's own figures, and on Linux ru_maxrss is in kilobytes.
  return usage.ru_maxrss;
}

void benchValidate() {
  struct Case {
    const char* cidr;
    const char* server;
    const char* network;
  };
  const Case cases[] = {{"24", "192.168.16.1", "192.168.16.0"},
                        {"16", "172.16.0.1", "172.16.0.0"},
                        {"8", "10.0.0.1", "10.0.0.0"},
                        {"1", "10.0.0.1", "0.0.0.0"}};
  // The empty child's peak is all inherited memory, so "over baseline" shows only what the checks
  // themselves add.
  const long baseline = childPeakKiB([] {});
  std::printf("validate (checkDhcpSettings + the entries the DHCP start reads), median of 1000 runs\n");
  std::printf("%-6s %12s %16s %18s\n", "CIDR", "time (us)", "peak RSS (KiB)", "over baseline");
  for (const Case& c : cases) {
    // Reading the sizes into a volatile keeps the call from being optimised away. The lambda
    // assumes addrList holds at least three entries, because it reads entries 0 and 2 and the last
    // one.
    auto once = [&] {
      const auto check = console::checkDhcpSettings(c.server, c.network, c.cidr);
      volatile auto size = check.addrList.last().size() + check.addrList.at(0).size() +
                           check.addrList.at(2).size();
      (void)size;
    };
    std::vector<double> times;
    for (int i = 0; i < 1000; ++i) {
      const long long start = nowNs();
      once();
      // Nanoseconds are turned into microseconds, so 2500 ns is recorded as 2.50.
      times.push_back((nowNs() - start) / 1000.0);
    }
    // The peak comes from a fresh child that runs the thousand checks, so the parent's earlier
    // cases do not raise it beyond what the child inherits.
    const long peak = childPeakKiB([&] {
      for (int i = 0; i < 1000; ++i) once();
    });
    std::printf("%-6s %12.2f %16ld %18ld\n", c.cidr, median(times), peak, peak - baseline);
  }
  std::printf("(baseline: a child of this program that does nothing, %ld KiB)\n\n", baseline);
}

// Every question is answered with Cancel, so no dialog can block the offscreen run.
class SilentPrompter : public console::Prompter {
 public:
  console::PromptAnswer ask(const QString&, const QString&, console::PromptIcon,
                            console::PromptButtons) override {
    return console::PromptAnswer::Cancel;
  }
};

// Child mode: start the console's window as main() does and print the time it is shown.
int showWindowOnce(int argc, char** argv) {
  QApplication app(argc, argv);
  SilentPrompter prompter;
  console::TF_Utama::Settings settings;
  // The name includes the child's pid, so each run gets its own IPC server name.
  settings.ipcServerName = QStringLiteral("ovl-bench-quill-%1").arg(::getpid());
  settings.useCommandLine = false;
  console::TF_Utama window(prompter, settings);
  window.show();
  // windowHandle() is null until the platform window exists. The loop pumps events, at most 5 ms
  // at a time, until that window reports it is exposed.
  while (!window.windowHandle() || !window.windowHandle()->isExposed())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // stdout is the pipe to the parent, which parses this timestamp. Both processes must share the
  // steady clock's epoch for the subtraction to mean anything.
  std::printf("%lld\n", nowNs());
  // The flush is needed because stdout is a pipe and so fully buffered. It also lets the parent's
  // read return before the child finishes tearing down.
  std::fflush(stdout);
  return 0;
}

void benchStartup(const char* self) {
  std::vector<double> times;
  std::vector<double> cpuTimes;  // user + system time of the whole child: less hit by other load
  for (int run = 0; run < 15; ++run) {
    int out[2];
    if (::pipe(out) != 0) return;
    // The start is taken before fork, so each figure includes fork, exec and Qt start-up.
    const long long start = nowNs();
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::execl(self, self, "--show-window", static_cast<char*>(nullptr));
      // When exec fails nothing is written, read returns 0 and the run is skipped.
      std::_Exit(127);
    }
    ::close(out[1]);
    char text[64] = {};
    // A single read takes the timestamp. text is zeroed and at most 63 bytes are read, so atoll
    // always sees a terminated string.
    const ssize_t got = ::read(out[0], text, sizeof text - 1);
    ::close(out[0]);
    rusage usage{};
    ::wait4(child, nullptr, 0, &usage);
    if (got <= 0) continue;
    // The nanosecond difference becomes milliseconds, so 250,000,000 ns is 250.0 ms.
    times.push_back((std::atoll(text) - start) / 1e6);
    // Seconds and microseconds of user and system time are summed into milliseconds. For example,
    // 0 s + 50,000 µs user and 0 s + 30,000 µs system give 80 ms.
    cpuTimes.push_back((usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
  }
  if (times.empty()) return;
  std::printf("console start to window shown (offscreen, no VirtualBox), %zu runs\n", times.size());
  std::printf("median %.1f ms, min %.1f ms, max %.1f ms\n", median(times),
              *std::min_element(times.begin(), times.end()),
              *std::max_element(times.begin(), times.end()));
  std::printf("CPU time of the child (start, window shown, exit): median %.1f ms\n", median(cpuTimes));
  double load[3] = {};
  if (::getloadavg(load, 3) > 0) std::printf("load average while measuring: %.1f\n", load[0]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--show-window") return showWindowOnce(argc, argv);
  benchValidate();
  // execl does not search PATH, so argv[0] has to be a usable path to this binary.
  benchStartup(argv[0]);
  return 0;
}
