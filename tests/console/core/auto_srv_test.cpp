// The discovery responder through real UDP on loopback, and the check box's switch.
#include "console/core/auto_srv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "console/core/auto_srv_switch.h"
#include "tests/console/support/udp_probe.h"
#include "tests/support/network_namespace.h"

namespace console {
namespace {

using testing::UdpClient;

// What the responder did to the "window" and the debug log, in order.
struct Recorder {
  QStringList shown;
  QStringList log;
  QMutex logMutex;  // the stop line comes from the responder's thread

  TTrdAutoSrv* start(const QString& serverIP, quint16 port,
                     std::function<void(const QString&)> alsoOnShow = {}) {
    return new TTrdAutoSrv(
        serverIP,
        [this, alsoOnShow](const QString& ip) {
          shown << ip;
          if (alsoOnShow) alsoOnShow(ip);
        },
        port,
        [this](const QString& line) {
          QMutexLocker lock(&logMutex);
          log << line;
        });
  }
  QStringList logLines() {
    QMutexLocker lock(&logMutex);
    return log;
  }
};

// Turns the event loop until the responder has ended and deleted itself.
bool waitGone(const QPointer<TTrdAutoSrv>& responder, int timeoutMs = 3000) {
  QElapsedTimer timer;
  timer.start();
  while (responder && timer.elapsed() < timeoutMs) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return !responder;
}

TEST(TTrdAutoSrv, AnswersTheWordWithItsAddressAfterShowingTheAsker) {
  const quint16 port = testing::freeUdpPort();
  const quint16 clientPort = testing::freeUdpPort();
  Recorder recorder;
  UdpClient client(clientPort);
  ASSERT_TRUE(client.bound);
  bool replyWaitingWhenShown = true;
  QPointer<TTrdAutoSrv> responder = recorder.start(
      "192.168.1.10", port, [&](const QString&) { replyWaitingWhenShown = client.hasPending(); });
  ASSERT_TRUE(testing::waitUntilHeld(port));

  ASSERT_TRUE(client.send("AutoSrv", port));
  const auto reply = client.receive(3000);
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, QByteArray("192.168.1.10"));  // exactly the address, no terminator
  EXPECT_EQ(recorder.shown, QStringList{"127.0.0.1"});
  EXPECT_FALSE(replyWaitingWhenShown) << "the reply must leave only after showRemote has run";

  responder->terminateResponder();
  ASSERT_TRUE(waitGone(responder));
  EXPECT_EQ(recorder.logLines(), (QStringList{"AutoPelaksana Starting", "AutoPelaksana Stop"}));
  EXPECT_TRUE(testing::udpPortFree(port));
}

TEST(TTrdAutoSrv, AnythingButTheExactWordGetsNoReplyAndNoLabel) {
  const quint16 port = testing::freeUdpPort();
  Recorder recorder;
  QPointer<TTrdAutoSrv> responder = recorder.start("10.0.0.5", port);
  ASSERT_TRUE(testing::waitUntilHeld(port));

  const QList<QByteArray> others = {
      "autosrv", "AUTOSRV", "AutoSrv\n", "AutoSrv\r\n", QByteArray("AutoSrv\0", 8), "AutoSrvX",
      "AutoSr", " AutoSrv", QByteArray(), QByteArray(65507, 'A'), "AutoSrv" + QByteArray(65500, 'x')};
  // Many senders at once: every client sends all the wrong datagrams, then one right one.
  std::vector<std::unique_ptr<UdpClient>> clients;
  for (int i = 0; i < 5; ++i) clients.push_back(std::make_unique<UdpClient>());
  for (auto& client : clients) {
    for (const QByteArray& other : others) {
      SCOPED_TRACE(other.left(20).toStdString());
      ASSERT_TRUE(client->send(other, port));
    }
  }
  for (auto& client : clients) ASSERT_TRUE(client->send("AutoSrv", port));
  for (auto& client : clients) {
    const auto reply = client->receive(5000);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, QByteArray("10.0.0.5"));
    EXPECT_FALSE(client->receive(200)) << "one reply per request, none for the others";
  }
  EXPECT_EQ(recorder.shown.size(), 5);

  responder->terminateResponder();
  EXPECT_TRUE(waitGone(responder));
}

TEST(TTrdAutoSrv, TwoClientsOneAfterTheOtherEachGetTheirReply) {
  const quint16 port = testing::freeUdpPort();
  Recorder recorder;
  QPointer<TTrdAutoSrv> responder = recorder.start("192.168.1.10", port);
  ASSERT_TRUE(testing::waitUntilHeld(port));
  UdpClient first(0, "127.0.0.1");
  UdpClient second(0, "127.0.0.2");
  ASSERT_TRUE(second.bound);

  ASSERT_TRUE(first.send("AutoSrv", port));
  EXPECT_EQ(first.receive(3000).value_or("none"), QByteArray("192.168.1.10"));
  ASSERT_TRUE(second.send("AutoSrv", port));
  EXPECT_EQ(second.receive(3000).value_or("none"), QByteArray("192.168.1.10"));
  EXPECT_EQ(recorder.shown, (QStringList{"127.0.0.1", "127.0.0.2"}));

  responder->terminateResponder();
  EXPECT_TRUE(waitGone(responder));
}

TEST(TTrdAutoSrv, APortAlreadyHeldEndsTheResponderSilently) {
  const quint16 port = testing::freeUdpPort();
  UdpClient holder(port, "0.0.0.0");
  ASSERT_TRUE(holder.bound);
  Recorder recorder;
  QPointer<TTrdAutoSrv> responder = recorder.start("10.0.0.5", port);
  EXPECT_TRUE(waitGone(responder));
  EXPECT_EQ(recorder.logLines(), QStringList{"AutoPelaksana Starting"});  // no stop line
}

TEST(TTrdAutoSrv, StopAndWaitEndsTheBodyAndNeverShowsAgain) {
  const quint16 port = testing::freeUdpPort();
  Recorder recorder;
  QPointer<TTrdAutoSrv> responder = recorder.start("10.0.0.5", port);
  ASSERT_TRUE(testing::waitUntilHeld(port));
  UdpClient client;
  // A request in flight while the console closes: the responder may be blocked in its call to
  // the GUI thread; stopAndWait must not deadlock on it, and nothing is shown from then on.
  ASSERT_TRUE(client.send("AutoSrv", port));
  ::usleep(20000);
  responder->stopAndWait();
  EXPECT_TRUE(responder->isFinished());
  EXPECT_TRUE(recorder.shown.isEmpty());
  EXPECT_TRUE(testing::udpPortFree(port));
  EXPECT_TRUE(waitGone(responder));
}

// The body's last step may be slow (its stop line waits on the debug viewer, the machine is
// loaded): the close still waits for it, so that no responder logs through the console's profile
// once the closing window has taken it away.
TEST(TTrdAutoSrv, StopAndWaitReturnsOnlyOnceTheBodyHasEndedHoweverSlowItsLastStep) {
  const quint16 port = testing::freeUdpPort();
  std::atomic<bool> stopLogged{false};
  QPointer<TTrdAutoSrv> responder = new TTrdAutoSrv(
      "10.0.0.5", [](const QString&) {}, port, [&stopLogged](const QString& line) {
        if (line != QStringLiteral("AutoPelaksana Stop")) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
        stopLogged = true;
      });
  ASSERT_TRUE(testing::waitUntilHeld(port));
  responder->stopAndWait();
  EXPECT_TRUE(stopLogged) << "stopAndWait returned while the body was still logging";
  EXPECT_TRUE(responder->isFinished());
  EXPECT_TRUE(waitGone(responder));
}

// The switch with responders on a test port.
struct SwitchFixture : ::testing::Test {
  quint16 port = testing::freeUdpPort();
  Recorder recorder;
  int made = 0;
  AutoSrvSwitch autoSwitch{[this](const QString& ip) {
    ++made;
    return recorder.start(ip, port);
  }};
  AutoPControls controls;

  void tick(bool checked, const QString& serverIP) {
    controls.cbxAutoPChecked = checked;
    autoSwitch.cbxAutoPChange(controls, serverIP);
  }
  ~SwitchFixture() override { autoSwitch.stopForClose(); }
};

TEST_F(SwitchFixture, TickingStartsUntickingStopsAndTheControlsComeBack) {
  controls.lblAutoPPing = "10.1.1.1";
  tick(true, "192.168.1.10");
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(controls.cbxAutoPEnabled);
  EXPECT_TRUE(controls.btnSetAutoPEnabled);
  EXPECT_EQ(controls.lblAutoPPing, "---");
  QPointer<TTrdAutoSrv> running = autoSwitch.trdAutoSrv();
  ASSERT_TRUE(running);
  ASSERT_TRUE(testing::waitUntilHeld(port));

  controls.lblAutoPPing = "10.1.1.1";
  tick(false, "192.168.1.10");
  EXPECT_EQ(controls.lblAutoPPing, "---");
  EXPECT_TRUE(waitGone(running));
  EXPECT_EQ(autoSwitch.trdAutoSrv(), nullptr);
  tick(false, "192.168.1.10");  // stopping when none runs: nothing, no error
  EXPECT_EQ(made, 1);
}

TEST_F(SwitchFixture, ADisabledBoxStartsAndStopsNothing) {
  controls.cbxAutoPEnabled = false;
  controls.lblAutoPPing = "10.1.1.1";
  tick(true, "192.168.1.10");
  EXPECT_EQ(made, 0);
  EXPECT_FALSE(controls.cbxAutoPEnabled);
  EXPECT_EQ(controls.lblAutoPPing, "10.1.1.1");
}

TEST_F(SwitchFixture, ARunningResponderKeepsItsCopyOfTheAddressUntilSwitchedAgain) {
  QString serverIP = "192.168.1.10";
  tick(true, serverIP);
  ASSERT_TRUE(testing::waitUntilHeld(port));
  serverIP = "10.0.0.99";  // changed in the dialog meanwhile
  UdpClient client;
  ASSERT_TRUE(client.send("AutoSrv", port));
  EXPECT_EQ(client.receive(3000).value_or("none"), QByteArray("192.168.1.10"));

  QPointer<TTrdAutoSrv> old = autoSwitch.trdAutoSrv();
  tick(false, serverIP);
  ASSERT_TRUE(waitGone(old));
  tick(true, serverIP);
  ASSERT_TRUE(testing::waitUntilHeld(port));
  ASSERT_TRUE(client.send("AutoSrv", port));
  EXPECT_EQ(client.receive(3000).value_or("none"), QByteArray("10.0.0.99"));
}

TEST_F(SwitchFixture, OffAndOnWithinASecondMayLoseThePortAndThenStaysSilent) {
  tick(true, "192.168.1.10");
  ASSERT_TRUE(testing::waitUntilHeld(port));
  QPointer<TTrdAutoSrv> first = autoSwitch.trdAutoSrv();
  tick(false, "192.168.1.10");
  tick(true, "192.168.1.10");  // the first still holds the port in its last receive
  QPointer<TTrdAutoSrv> second = autoSwitch.trdAutoSrv();
  ASSERT_TRUE(waitGone(first));
  ASSERT_TRUE(waitGone(second)) << "the second responder found the port held and ended";
  EXPECT_TRUE(controls.cbxAutoPChecked);
  EXPECT_EQ(controls.lblAutoPPing, "---");

  UdpClient client;
  ASSERT_TRUE(client.send("AutoSrv", port));
  EXPECT_FALSE(client.receive(300));
  tick(false, "192.168.1.10");
  tick(true, "192.168.1.10");  // switching again retries
  ASSERT_TRUE(testing::waitUntilHeld(port));
  ASSERT_TRUE(client.send("AutoSrv", port));
  EXPECT_EQ(client.receive(3000).value_or("none"), QByteArray("192.168.1.10"));
}

TEST(AutoSrvSwitch, ClosingWithTheResponderOnLeavesPort1611Free) {
  // The discovery port is fixed: a network of the test's own keeps other tests' consoles off it.
  const std::string sharedNetwork = testsupport::enterOwnNetwork();
  if (!sharedNetwork.empty()) std::cout << sharedNetwork << ": the port is shared with the machine\n";
  if (!testing::udpPortFree(kAutoSrvPort)) GTEST_SKIP() << "UDP port 1611 is held by another program";
  Recorder recorder;
  AutoSrvSwitch autoSwitch([&](const QString& ip) { return recorder.start(ip, kAutoSrvPort); });
  AutoPControls controls;
  controls.cbxAutoPChecked = true;
  autoSwitch.cbxAutoPChange(controls, "192.168.1.10");
  if (!testing::waitUntilHeld(kAutoSrvPort)) GTEST_SKIP() << "UDP port 1611 cannot be bound here";
  autoSwitch.stopForClose();
  EXPECT_TRUE(testing::udpPortFree(kAutoSrvPort));
  EXPECT_TRUE(recorder.logLines().contains("AutoPelaksana Stop"));
}

}  // namespace
}  // namespace console
