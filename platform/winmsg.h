// Window messages between processes: a "window" that receives WM_COPYDATA is a listening
// Unix stream socket in the abstract namespace, named by its handle (a nonzero number) on the
// desktop that the environment variable OVL_DESKTOP names (default "0").
#pragma once

#include "platform/unique_fd.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform::winmsg {

using Handle = std::uint64_t;  // 0 names no window

// One WM_COPYDATA message as the receiver sees it. `data` holds exactly cbData bytes,
// so a sender that appends a zero byte (cbData = length + 1) shows it here too.
struct CopyData {
  std::uint64_t wParam = 0;
  std::uint64_t dwData = 0;
  std::string data;
};

// The handle that a top-level window of this class and caption has (FindWindow's key).
Handle handleForName(std::string_view className, std::string_view caption);

// FindWindow(class, caption): the handle when such a window exists now, else 0.
Handle findWindow(std::string_view className, std::string_view caption);

// IsWindow(handle): true when a window with this handle exists now.
bool isWindow(Handle handle);

// SendMessage(WM_COPYDATA): delivers the message and waits until the receiver has handled it.
// False when no such window exists, or it did not answer within timeoutMs.
bool sendCopyData(Handle target, std::uint64_t wParam, std::uint64_t dwData, std::string_view data,
                  int timeoutMs = 5000);

// A window that receives WM_COPYDATA messages. Move-only; closing it removes the window.
class Window {
 public:
  // A window with a fresh handle of its own (the value is unique on this machine while it lives).
  static std::unique_ptr<Window> create();
  // A window with a given handle; fails (nullptr) when that handle is taken.
  static std::unique_ptr<Window> createWithHandle(Handle handle);
  // A top-level window that findWindow(className, caption) finds; nullptr when one exists already.
  static std::unique_ptr<Window> createNamed(std::string_view className, std::string_view caption);

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Handle handle() const { return m_handle; }
  // The listening descriptor, for callers that wait in their own event loop (poll, QSocketNotifier).
  int fd() const { return m_listen.get(); }

  // Waits up to timeoutMs (-1: for ever) for one message, calls `handler` with it, and only then
  // acknowledges it to the sender. Returns false on time-out or when the window is closed.
  bool receiveOne(const std::function<void(const CopyData&)>& handler, int timeoutMs);

 private:
  Window(Handle handle, UniqueFd listen) : m_handle(handle), m_listen(std::move(listen)) {}
  Handle m_handle;
  UniqueFd m_listen;
};

}  // namespace platform::winmsg
