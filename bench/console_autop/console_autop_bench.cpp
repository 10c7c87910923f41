// Prints the discovery responder's replies per second with 10 clients asking as fast as they can,
// the time from stopping it to its port being free, and the monitor's refresh times with 500
// active sessions (first refresh, unchanged refresh).
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "console/core/auto_srv.h"
#include "console/core/kmod.h"
#include "console/ui/tf_mon80.h"
#include "tests/console/support/fake_slot_table.h"
#include "tests/console/support/udp_probe.h"

using namespace console;

namespace {

// The responder is held through a QPointer, which turns null if the object is destroyed meanwhile,
// so stopAndWait is called only on a live object.
void benchReplies() {
  const quint16 port = testing::freeUdpPort();
  QPointer<TTrdAutoSrv> responder = new TTrdAutoSrv("192.168.1.10", [](const QString&) {}, port,
                                                    [](const QString&) {});
  testing::waitUntilHeld(port);
  constexpr int kClients = 10;
  constexpr int kSeconds = 5;
  std::atomic<bool> running{true};
  std::atomic<int> replies{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    // Each client sends a probe and waits up to 200 ms for a reply. A probe that gets none is
    // simply sent again, so only replies received are counted, in an atomic shared by the ten
    // threads.
    clients.emplace_back([&] {
      testing::UdpClient client;
      while (running) {
        client.send("AutoSrv", port);
        pollfd watch{client.fd(), POLLIN, 0};
        if (::poll(&watch, 1, 200) > 0) {
          char buffer[64];
          if (::recv(client.fd(), buffer, sizeof buffer, 0) > 0) ++replies;
        }
      }
    });
  }
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < kSeconds * 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // Clearing the flag ends each client within one 200 ms poll, so the joins return soon after.
  running = false;
  for (auto& client : clients) client.join();
  std::printf("responder: %d replies in %d s from %d clients = %.1f replies/s\n", replies.load(),
              kSeconds, kClients, replies.load() / double(kSeconds));
  if (responder) responder->stopAndWait();
}

void benchStopToFree() {
  std::vector<double> terminateMs;
  std::vector<double> closeMs;
  for (int round = 0; round < 5; ++round) {
    const quint16 port = testing::freeUdpPort();
    QPointer<TTrdAutoSrv> responder = new TTrdAutoSrv("10.0.0.5", {}, port, [](const QString&) {});
    testing::waitUntilHeld(port);
    // Successive rounds sleep 137, 274, 411, 548 and 685 ms before stopping.
    QThread::msleep(137 * static_cast<unsigned long>(round + 1));  // stop at different moments
    QElapsedTimer timer;
    timer.start();
    responder->terminateResponder();  // unticking: the flag only
    while (!testing::udpPortFree(port)) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    terminateMs.push_back(timer.nsecsElapsed() / 1e6);
    // The first responder is stopped fully before the second one starts.
    if (responder) responder->stopAndWait();

    const quint16 port2 = testing::freeUdpPort();
    QPointer<TTrdAutoSrv> second = new TTrdAutoSrv("10.0.0.5", {}, port2, [](const QString&) {});
    testing::waitUntilHeld(port2);
    QThread::msleep(137 * static_cast<unsigned long>(round + 1));
    timer.restart();
    second->stopAndWait();  // the console's close
    closeMs.push_back(timer.nsecsElapsed() / 1e6);
  }
  // The vector is taken by copy and sorted, so its front and back are the minimum and maximum.
  const auto show = [](const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    std::printf("%s: min %.1f ms, mean %.1f ms, max %.1f ms (%zu rounds)\n", what, ms.front(),
                sum / ms.size(), ms.back(), ms.size());
  };
  show("unticking to port free", terminateMs);
  show("close (stopAndWait) to body ended", closeMs);
}

void benchMonitor() {
  testing::FakeSlotTable table;
  const QDateTime now = QDateTime::currentDateTime();
  for (int i = 0; i < 500; ++i) {
    table.fill(i, 120, QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1),
               QStringLiteral("Peserta Nomor %1").arg(i + 1), QStringLiteral("U%1").arg(100000 + i),
               now.addSecs(-(i % 15) * 60));
  }
  TKMod kmod;
  kmod.state().serverIP = QStringLiteral("192.168.1.10");
  kmod.state().autoP.cbxAutoPChecked = true;
  kmod.state().webExecutor.checked = true;
  // The clock lambda always returns the captured `now`, so every refresh sees the same time and,
  // after the first, unchanged data.
  TF_Mon80 mon(MonitorSources{&table, &kmod.state(), [&](qint64 b) { return kmod.getSizeStr(b); },
                              [](const QString&) {}, [now] { return now; }});
  QElapsedTimer timer;
  timer.start();
  mon.sbRefreshClick();
  const double firstMs = timer.nsecsElapsed() / 1e6;
  std::vector<double> unchanged;
  for (int i = 0; i < 200; ++i) {
    timer.restart();
    mon.sbRefreshClick();
    unchanged.push_back(timer.nsecsElapsed() / 1e6);
  }
  std::sort(unchanged.begin(), unchanged.end());
  // Of the 200 sorted times, index 100 is the upper of the two middle ones.
  std::printf("monitor, 500 sessions: first refresh %.2f ms; unchanged refresh median %.3f ms, "
              "max %.3f ms (200 runs)\n",
              firstMs, unchanged[unchanged.size() / 2], unchanged.back());
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform must be set before QApplication is built, so no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Line buffering makes each result appear as soon as it is printed, also through a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // "monitor" as the only argument runs the monitor part alone (for a profiler).
  const bool monitorOnly = argc > 1 && std::string(argv[1]) == "monitor";
  if (!monitorOnly) {
    benchReplies();
    benchStopToFree();
  }
  benchMonitor();
  return 0;
}
