// The console's inter-process message server "Ovela Quill IPC Server 8416": one connection
// carries one message, the UTF-8 text the peer writes before it closes the connection.
#pragma once

#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>

namespace console {

inline const QString kIpcServerName = QStringLiteral("Ovela Quill IPC Server 8416");

class IpcServer : public QObject {
  Q_OBJECT

 public:
  // At most this many connections are open; a newer one closes the oldest.
  static constexpr int kMaxConnections = 32;
  // A connection that has not closed this long after it was taken is dropped unread.
  static constexpr int kDeliveryMs = 5000;

  explicit IpcServer(QObject* parent = nullptr, const QString& name = kIpcServerName);

  // Starts serving; false (with the reason in errorString) when the name cannot be taken.
  bool startServer();
  void stopServer();
  bool active() const { return m_server.isListening(); }
  QString errorString() const { return m_server.errorString(); }

 signals:
  // On the GUI thread, once per message.
  void messageReceived(const QString& message);

 private:
  void acceptPending();
  void drop(QLocalSocket* socket);

  QLocalServer m_server;
  QString m_name;
  QList<QLocalSocket*> m_open;  // oldest first
};

// Sends one message to the server `name`; false when it is not serving or the write fails.
bool sendIpcMessage(const QString& message, const QString& name = kIpcServerName,
                    int timeoutMs = 3000);

}  // namespace console
