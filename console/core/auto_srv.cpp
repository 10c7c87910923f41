// The discovery responder's UDP loop: one datagram per pass, a 1000 ms receive, a 10 ms sleep.
#include "console/core/auto_srv.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>

#include <cstring>

#include "common/log.h"

namespace console {
namespace {

constexpr char kRequest[] = "AutoSrv";
constexpr std::size_t kRequestSize = sizeof(kRequest) - 1;
constexpr int kReceiveWaitMs = 1000;
constexpr unsigned long kPassSleepMs = 10;

// Owns the responder's socket so that every way out of the loop closes it.
class UdpSocket {
 public:
  UdpSocket() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
  ~UdpSocket() {
    if (m_fd >= 0) ::close(m_fd);
  }
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Bound to 0.0.0.0:port without address reuse, so a port still held by another socket fails.
  bool bind(quint16 port) {
    if (m_fd < 0) return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    return ::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
  }

  // Waits up to `waitMs` for one datagram; true when it was exactly the request word. The
  // datagram is always taken off the queue whatever its size (MSG_TRUNC gives its real length).
  bool receiveRequest(int waitMs, sockaddr_in& sender) {
    pollfd watch{m_fd, POLLIN, 0};
    if (::poll(&watch, 1, waitMs) <= 0) return false;  // time-out or failure: empty payload
    char payload[kRequestSize + 1];
    socklen_t senderSize = sizeof sender;
    const ssize_t length = ::recvfrom(m_fd, payload, sizeof payload, MSG_TRUNC | MSG_DONTWAIT,
                                      reinterpret_cast<sockaddr*>(&sender), &senderSize);
    return length == static_cast<ssize_t>(kRequestSize) &&
           std::memcmp(payload, kRequest, kRequestSize) == 0;
  }

  void sendTo(const QByteArray& data, const sockaddr_in& receiver) {
    // A failed send is not looked at: the client asks again.
    (void)::sendto(m_fd, data.constData(), static_cast<size_t>(data.size()), MSG_DONTWAIT,
                   reinterpret_cast<const sockaddr*>(&receiver), sizeof receiver);
  }

 private:
  int m_fd;
};

QString addressText(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return QString::fromLatin1(text);
}

}  // namespace

TTrdAutoSrv::TTrdAutoSrv(const QString& serverIP, ShowRemote showRemote, quint16 port, LogLine log)
    : m_serverIP(serverIP), m_port(port), m_showRemote(std::move(showRemote)), m_log(std::move(log)) {
  if (!m_log) m_log = [](const QString& line) { common::doLog(line.toStdString()); };
  m_log(QStringLiteral("AutoPelaksana Starting"));
  // Free on terminate: the object goes once its body has returned and the GUI thread is back.
  connect(this, &QThread::finished, this, &QObject::deleteLater);
  start();
}

TTrdAutoSrv::~TTrdAutoSrv() { wait(); }

void TTrdAutoSrv::showRemote() {
  if (m_detached.load()) return;
  if (m_showRemote) m_showRemote(m_remoteIP);
}

void TTrdAutoSrv::stopAndWait() {
  m_detached.store(true);
  requestInterruption();
  // The body may be blocked in its synchronised call to this (GUI) thread: serve that call
  // (a no-op now) while waiting, or the two threads would wait for each other. No time limit: a
  // responder left running would log through a profile that the closing console takes away.
  while (!wait(QDeadlineTimer(20))) QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TTrdAutoSrv::run() {
  UdpSocket socket;
  if (!socket.bind(m_port)) return;  // port held or not permitted: end silently
  while (!isInterruptionRequested()) {
    sockaddr_in sender{};
    if (socket.receiveRequest(kReceiveWaitMs, sender)) {
      m_remoteIP = addressText(sender);
      // The asker's address is on screen before the reply leaves.
      QMetaObject::invokeMethod(this, [this] { showRemote(); }, Qt::BlockingQueuedConnection);
      socket.sendTo(m_serverIP.toUtf8(), sender);
    }
    QThread::msleep(kPassSleepMs);
  }
  m_log(QStringLiteral("AutoPelaksana Stop"));
}

}  // namespace console
