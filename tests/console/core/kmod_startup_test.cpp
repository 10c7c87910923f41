// KMod's switch reader, its fields at creation, the GET throttle and the IPC message server.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstring>
#include <vector>
#include <QElapsedTimer>
#include <QTimer>

#include "console/core/ipc_server.h"
#include "console/core/kmod.h"

namespace {

TEST(GetParamValues, Table) {
  struct Case {
    QStringList arguments;
    const char* name;
    bool found;
    QStringList values;
  };
  const QStringList untouched = {"untouched"};
  const Case cases[] = {
      {{}, "--server", false, untouched},
      {{"--server", "10.0.0.5"}, "--server", true, {"10.0.0.5"}},
      {{"--server", "10.0.0.5", "--server", "10.0.0.6"}, "--server", true, {"10.0.0.5"}},
      {{"--SERVER", "10.0.0.5"}, "--server", false, untouched},
      {{"--server=10.0.0.5"}, "--server", false, untouched},
      {{"--jtweb", "--server", "10.0.0.5"}, "--jtweb", true, {}},
      {{"--dhcp", "a", "b", "c", "-x", "--pxe"}, "--dhcp", true, {"a", "b", "c", "-x"}},
      {{"x", "--autojt", "ignored"}, "--autojt", true, {"ignored"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString() + " / " + c.name);
    QStringList values = untouched;
    EXPECT_EQ(console::getParamValues(c.arguments, c.name, values), c.found);
    EXPECT_EQ(values, c.values);
  }
}

TEST(KModCreate, FieldsAndTimer) {
  console::TKMod kmod;
  EXPECT_EQ(kmod.state().serverIP, "");
  EXPECT_EQ(kmod.state().serverPort, "8416");
  EXPECT_TRUE(kmod.inFlight.isEmpty());
  EXPECT_EQ(kmod.maxInFlight, 30);
  EXPECT_FALSE(kmod.tmrInit.isActive());
  EXPECT_EQ(kmod.tmrInit.interval(), 2000);
}

TEST(KModThrottle, CountsGetsAndWaitsAtTheLimit) {
  console::TKMod kmod;
  kmod.beforeGet();
  kmod.beforeGet();
  EXPECT_EQ(kmod.inFlight.size(), 2);
  kmod.afterGet();
  kmod.afterGet();
  kmod.afterGet();  // never below empty
  EXPECT_TRUE(kmod.inFlight.isEmpty());

  kmod.maxInFlight = 1;
  std::vector<std::chrono::milliseconds> pauses;
  kmod.setPause([&pauses](std::chrono::milliseconds time) { pauses.push_back(time); });
  kmod.beforeGet();
  EXPECT_TRUE(pauses.empty());  // below the limit: no wait
  kmod.beforeGet();  // full: looks 35 times 300 ms apart, then goes on
  EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(35, std::chrono::milliseconds(300)));
  EXPECT_EQ(kmod.inFlight.size(), 2);

  // A GET that ends while the throttle waits lets the next one go at the next look.
  kmod.afterGet();
  pauses.clear();
  kmod.setPause([&](std::chrono::milliseconds time) {
    pauses.push_back(time);
    kmod.afterGet();
  });
  kmod.beforeGet();
  EXPECT_EQ(pauses.size(), 1u);
  EXPECT_EQ(kmod.inFlight.size(), 1);
}

// Collects what a server hands on; `await` lets the event loop run until `count` have come.
struct Inbox {
  explicit Inbox(console::IpcServer& server) {
    QObject::connect(&server, &console::IpcServer::messageReceived,
                     [this](const QString& message) { received << message; });
  }
  QStringList await(int count) {
    QElapsedTimer clock;
    clock.start();
    while (received.size() < count && clock.elapsed() < 5000) QCoreApplication::processEvents();
    return received;
  }
  QStringList received;
};

TEST(IpcServer, OneMessagePerConnection) {
  const QString name = QStringLiteral("ovl-test-ipc-%1").arg(QCoreApplication::applicationPid());
  console::IpcServer server(nullptr, name);
  ASSERT_TRUE(server.startServer());
  Inbox inbox(server);
  EXPECT_TRUE(console::sendIpcMessage("TFTPD2", name));
  EXPECT_TRUE(console::sendIpcMessage(QString::fromUtf8("TFTPD0 gagal: port 69 dipakai — ✓"), name));
  EXPECT_EQ(inbox.await(2), (QStringList{"TFTPD2", QString::fromUtf8("TFTPD0 gagal: port 69 dipakai — ✓")}));

  // A second server under the same name does not take it from a live one.
  console::IpcServer second(nullptr, name);
  EXPECT_FALSE(second.startServer());
  server.stopServer();
  EXPECT_FALSE(console::sendIpcMessage("late", name, 500));
  EXPECT_TRUE(second.startServer());
}

// A socket file left by a console that ended without closing its server does not block the name.
TEST(IpcServer, TakesOverTheNameOfAServerThatIsGone) {
  const QString name = QStringLiteral("ovl-test-ipc-stale-%1").arg(QCoreApplication::applicationPid());
  const QByteArray path = QFile::encodeName(QDir::tempPath() + "/" + name);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);  // the file stays, nobody listens

  console::IpcServer server(nullptr, name);
  ASSERT_TRUE(server.startServer());
  Inbox inbox(server);
  EXPECT_TRUE(console::sendIpcMessage("TFTPD1", name));
  EXPECT_EQ(inbox.await(1), QStringList{"TFTPD1"});
}

}  // namespace
