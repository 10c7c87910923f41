// Window messages between processes: a "window" that receives WM_COPYDATA is a listening
// Unix stream socket in the abstract namespace, named by its handle (a nonzero number) on the
// desktop that the environment variable OVL_DESKTOP names (default "0").
#pragma once

#include "platform/unique_fd.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::winmsg {

using Handle = std::uint64_t;  // 0 names no window

// Windows take messages only from processes of their own user or root, and senders deliver only
// to such windows: an endpoint of another user counts as no window at all.

// One WM_COPYDATA message as the receiver sees it. `data` holds exactly cbData bytes,
// so a sender that appends a zero byte (cbData = length + 1) shows it here too.
struct CopyData {
  std::uint64_t wParam = 0;
  std::uint64_t dwData = 0;
  std::string data;
};

using Handler = std::function<void(const CopyData&)>;

// The handle that a top-level window of this class and caption has (FindWindow's key).
Handle handleForName(std::string_view className, std::string_view caption);

// FindWindow(class, caption): the handle when such a window exists now, else 0.
Handle findWindow(std::string_view className, std::string_view caption);

// The name of a window's socket in the abstract namespace (after its leading zero byte).
std::string endpointName(Handle handle);

// IsWindow(handle): true when a window with this handle exists now.
bool isWindow(Handle handle);

enum class SendResult {
  Delivered,    // the receiver's handler has returned
  NoWindow,     // no window of this user or root has that handle; failed at once
  Broken,       // the window closed the connection before it acknowledged the message
  NotAnswered,  // no acknowledgement within the wait
};

// SendMessage(WM_COPYDATA): delivers the message and waits up to timeoutMs until the receiver
// has handled it, telling apart the ways it can fail.
SendResult trySendCopyData(Handle target, std::uint64_t wParam, std::uint64_t dwData, std::string_view data,
                           int timeoutMs);

// Hands the message to the window without waiting for its handler: Delivered once the whole
// message is written (within timeoutMs), which a window that never reads still allows for
// messages up to its socket buffer. For senders that must never wait on the receiver.
SendResult postCopyData(Handle target, std::uint64_t wParam, std::uint64_t dwData, std::string_view data,
                        int timeoutMs);

// The same as a yes/no: true once the receiver has handled the message.
bool sendCopyData(Handle target, std::uint64_t wParam, std::uint64_t dwData, std::string_view data,
                  int timeoutMs = 5000);

// A window that receives WM_COPYDATA messages. Closing it removes the window. Each connection
// is read as its bytes arrive, so a silent or slow sender holds nobody: it is dropped once it
// has not delivered its whole message within the delivery time, and when kMaxConnections are
// open the oldest one makes room for a newcomer.
class Window {
 public:
  static constexpr std::size_t kMaxConnections = 16;
  static constexpr std::chrono::milliseconds kDeliveryTime{5000};
  static constexpr std::uint32_t kDefaultMaxMessage = 64u << 20;

  // A window with a fresh handle of its own (the value is unique on this machine while it lives).
  static std::unique_ptr<Window> create();
  // A window with a given handle; fails (nullptr) when that handle is taken.
  static std::unique_ptr<Window> createWithHandle(Handle handle);
  // A top-level window that findWindow(className, caption) finds; nullptr when one exists already.
  static std::unique_ptr<Window> createNamed(std::string_view className, std::string_view caption);

  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Handle handle() const { return m_handle; }
  // A sender announcing a longer message is dropped before anything of it is read.
  void setMaxMessageSize(std::uint32_t bytes) { m_maxMessage = bytes; }

  // Serves the window without waiting: takes the connections that wait, reads what has arrived
  // on each, and hands each whole message to `handler` (at most `limit` of them), acknowledging
  // it once the handler has returned, so that the sender's send returns after the handler.
  // Returns the number of messages handled. A call from inside the handler does nothing.
  int serviceReady(const Handler& handler, int limit = -1);

  // For callers that wait in their own event loop (poll, QSocketNotifier): the descriptors to
  // watch for reading (the listening one first, then one per open connection), and how long
  // until serviceReady should run anyway to drop a connection that ran out of time (-1: none).
  // Both change with every serviceReady call.
  std::vector<int> watchedFds() const;
  int msUntilNextDrop() const;

  // Waits up to timeoutMs (-1: for ever) for one message and handles it as serviceReady does.
  // Returns false on time-out.
  bool receiveOne(const Handler& handler, int timeoutMs);

 private:
  struct Connection;
  Window(Handle handle, UniqueFd listen);
  void acceptWaiting();
  void dropExpired();

  Handle m_handle;
  UniqueFd m_listen;
  std::uint32_t m_maxMessage = kDefaultMaxMessage;
  std::vector<std::unique_ptr<Connection>> m_connections;  // oldest first
  bool m_serving = false;
};

}  // namespace platform::winmsg
