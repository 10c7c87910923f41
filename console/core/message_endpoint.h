// The console's window-message endpoint in Qt's event loop: every connection is watched by a
// notifier of its own and read as its bytes arrive, so no sender can hold the GUI thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <map>
#include <memory>

#include "platform/winmsg.h"

class QSocketNotifier;

namespace console {

class MessageEndpoint : public QObject {
  Q_OBJECT

 public:
  // Boot status texts are a few bytes; a sender announcing more than this is dropped unread.
  static constexpr std::uint32_t kMaxMessageBytes = 64 * 1024;

  // Serves `window` on this thread, calling `handler` for each whole message; the sender's send
  // returns once the handler has returned.
  MessageEndpoint(std::unique_ptr<platform::winmsg::Window> window, platform::winmsg::Handler handler,
                  QObject* parent = nullptr);
  ~MessageEndpoint() override;

  platform::winmsg::Handle handle() const { return m_window->handle(); }

 private:
  void service();
  void watchConnections();

  std::unique_ptr<platform::winmsg::Window> m_window;
  platform::winmsg::Handler m_handler;
  std::map<int, QSocketNotifier*> m_notifiers;  // by descriptor: the listening one and each connection
  QTimer m_dropTimer;                           // wakes up when a silent connection runs out of time
};

}  // namespace console
