// The console's window-message endpoint: notifiers follow the window's open connections.
#include "console/core/message_endpoint.h"

#include <QSocketNotifier>
#include <set>

namespace console {

MessageEndpoint::MessageEndpoint(std::unique_ptr<platform::winmsg::Window> window,
                                 platform::winmsg::Handler handler, QObject* parent)
    : QObject(parent), m_window(std::move(window)), m_handler(std::move(handler)) {
  m_window->setMaxMessageSize(kMaxMessageBytes);
  m_dropTimer.setSingleShot(true);
  connect(&m_dropTimer, &QTimer::timeout, this, &MessageEndpoint::service);
  watchConnections();
}

MessageEndpoint::~MessageEndpoint() {
  // The notifiers go before the descriptors they watch are closed with the window.
  for (auto& [fd, notifier] : m_notifiers) delete notifier;
  m_notifiers.clear();
}

void MessageEndpoint::service() {
  m_window->serviceReady(m_handler);
  watchConnections();
}

void MessageEndpoint::watchConnections() {
  const auto fds = m_window->watchedFds();
  const std::set<int> open(fds.begin(), fds.end());
  for (auto it = m_notifiers.begin(); it != m_notifiers.end();) {
    if (open.count(it->first)) {
      ++it;
      continue;
    }
    // The notifier may be the one whose signal runs now: it stops at once and goes later.
    it->second->setEnabled(false);
    it->second->deleteLater();
    it = m_notifiers.erase(it);
  }
  for (int fd : fds) {
    if (m_notifiers.count(fd)) continue;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &MessageEndpoint::service);
    m_notifiers.emplace(fd, notifier);
  }
  const int drop = m_window->msUntilNextDrop();
  if (drop < 0) {
    m_dropTimer.stop();
    return;
  }
  m_dropTimer.start(drop + 1);
}

}  // namespace console
