// One message per connection: read until the peer closes, then hand the text on. Open
// connections are capped and each must be done within a few seconds.
#include "console/core/ipc_server.h"

#include <QAbstractSocket>
#include <QLocalSocket>
#include <QTimer>

namespace console {
namespace {
constexpr qint64 kMaxMessageBytes = 64 * 1024;  // status texts are short; more is not ours
}  // namespace

IpcServer::IpcServer(QObject* parent, const QString& name) : QObject(parent), m_name(name) {
  connect(&m_server, &QLocalServer::newConnection, this, &IpcServer::acceptPending);
}

bool IpcServer::startServer() {
  if (m_server.isListening()) return true;
  // The name is global: a console that already serves keeps it. A socket file left by one that
  // ended without closing it would block the name for ever, so such a file is taken over.
  QLocalSocket probe;
  probe.connectToServer(m_name);
  if (probe.waitForConnected(200)) return false;
  // Only this user's programs may send (the boot file server runs as the console's user).
  m_server.setSocketOptions(QLocalServer::UserAccessOption);
  if (m_server.listen(m_name)) return true;
  if (m_server.serverError() != QAbstractSocket::AddressInUseError) return false;
  QLocalServer::removeServer(m_name);
  return m_server.listen(m_name);
}

void IpcServer::stopServer() { m_server.close(); }

void IpcServer::acceptPending() {
  while (QLocalSocket* socket = m_server.nextPendingConnection()) {
    // Each open connection holds a descriptor: past the cap the oldest makes room.
    if (m_open.size() >= kMaxConnections) drop(m_open.front());
    m_open.push_back(socket);
    // A sender writes its text and closes at once; one that holds the connection is dropped.
    QTimer::singleShot(kDeliveryMs, socket, [this, socket] { drop(socket); });
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
      if (socket->bytesAvailable() > kMaxMessageBytes) drop(socket);
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      m_open.removeOne(socket);
      const QByteArray bytes = socket->readAll();
      socket->disconnect();
      socket->deleteLater();
      // A connection that carried nothing (a probe for a live server) is no message.
      if (!bytes.isEmpty() && bytes.size() <= kMaxMessageBytes) emit messageReceived(QString::fromUtf8(bytes));
    });
  }
}

void IpcServer::drop(QLocalSocket* socket) {
  if (!m_open.removeOne(socket)) return;  // already gone
  socket->disconnect();  // what it carried is no message
  socket->abort();
  socket->deleteLater();
}

bool sendIpcMessage(const QString& message, const QString& name, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(timeoutMs)) return false;
  const QByteArray bytes = message.toUtf8();
  if (socket.write(bytes) != bytes.size()) return false;
  if (!socket.waitForBytesWritten(timeoutMs) && socket.bytesToWrite() > 0) return false;
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  return true;
}

}  // namespace console
