// The IPC server against connections that stay open: they are capped and dropped in time, and
// a message still gets through while they are held.
#include "console/core/ipc_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/unique_fd.h"
#include "tests/console/support/event_pump.h"

namespace {

using console::testing::pumpEvents;

// How many of these connections the server has closed.
int closedCount(const std::vector<platform::UniqueFd>& connections) {
  int closed = 0;
  for (const auto& fd : connections) {
    pollfd p{fd.get(), POLLIN, 0};
    char byte = 0;
    if (::poll(&p, 1, 0) > 0 && ::recv(fd.get(), &byte, 1, MSG_DONTWAIT) <= 0) ++closed;
  }
  return closed;
}

TEST(IpcServer, IdleConnectionsAreCappedAndDropped) {
  const QString name = QStringLiteral("ovl-test-ipc-idle-%1").arg(QCoreApplication::applicationPid());
  console::IpcServer server(nullptr, name);
  ASSERT_TRUE(server.startServer());
  QStringList received;
  QObject::connect(&server, &console::IpcServer::messageReceived, [&](const QString& m) { received << m; });

  const QByteArray path = QFile::encodeName(QDir::tempPath() + "/" + name);
  std::vector<platform::UniqueFd> idle;
  constexpr int kIdle = 100;
  for (int i = 0; i < kIdle; ++i) {
    platform::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    // A full listen queue refuses a non-blocking connect (a blocking one would wait for ever, as
    // only this thread's events take connections off it): let the server take some, then again.
    QElapsedTimer trying;
    trying.start();
    int connected = -1;
    while ((connected = ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address)) != 0 &&
           errno == EAGAIN && trying.elapsed() < 30000) {
      pumpEvents(10);
    }
    ASSERT_EQ(connected, 0) << "connection " << i << ": " << std::strerror(errno);
    idle.push_back(std::move(fd));
    if (i % 20 == 19) pumpEvents(20);  // the server takes them as they come, as in real use
  }
  pumpEvents(300);
  EXPECT_GE(closedCount(idle), kIdle - console::IpcServer::kMaxConnections) << "open past the cap";

  // A message gets through while they are held.
  EXPECT_TRUE(console::sendIpcMessage("TFTPD2", name));
  pumpEvents(300);
  EXPECT_EQ(received, QStringList{"TFTPD2"});

  // After the delivery time none is left open.
  pumpEvents(console::IpcServer::kDeliveryMs + 1000);
  EXPECT_EQ(closedCount(idle), kIdle);
}

}  // namespace
