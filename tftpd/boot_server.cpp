// Read requests: the requested name is mapped into the boot folder, the file opened if it is a
// regular file, and the outcome queued for the console; the transfer (or refusal) does not wait
// for the console to take it.
#include "tftpd/boot_server.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <charconv>

#include "tftpd/name_map.h"

namespace tftpd {

namespace winmsg = platform::winmsg;

winmsg::Handle parseWindowHandle(std::string_view argument) {
  winmsg::Handle handle = 0;
  const char* end = argument.data() + argument.size();
  auto [ptr, ec] = std::from_chars(argument.data(), end, handle);
  if (argument.empty() || ec != std::errc() || ptr != end) return 0;
  return handle;
}

std::string bootStatusText(bool granted, std::string_view clientAddress) {
  return std::string(granted ? "1" : "2").append(clientAddress);
}

BootServer::BootServer(winmsg::Handle console, std::filesystem::path bootFolder, Settings settings, LogSink log)
    : m_console(console),
      m_bootFolder(std::move(bootFolder)),
      m_log(log),
      m_server(
          settings, [this](std::string& name, const std::string& address) { return onRead(name, address); },
          [this](const std::string&, const std::string& address) { notifyConsole(bootStatusText(false, address)); },
          std::move(log)) {}

bool BootServer::start(std::string& error) {
  if (m_console == 0) return true;  // no console: nothing is served
  if (!m_window) m_window = winmsg::Window::create();
  if (!m_sender) {
    winmsg::Handle own = m_window ? m_window->handle() : 0;
    m_sender = std::make_unique<StatusSender>(
        [console = m_console, own](const std::string& message) {
          // A console window that is gone makes the send fail at once; reads are served all the same.
          winmsg::sendCopyData(console, own, kBootStatusDataNumber, message);
        },
        m_log);
  }
  if (!m_server.start(error)) return false;
  m_serving = true;
  return true;
}

UniqueFd BootServer::onRead(std::string& fileName, const std::string& clientAddress) {
  UniqueFd file;
  if (auto path = mapRequestedName(fileName, m_bootFolder)) {
    // Non-blocking open: a FIFO placed in the folder must not stall the listener.
    file = UniqueFd(::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (file.valid() && (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))) file.close();
    if (file.valid()) ::fcntl(file.get(), F_SETFL, 0);
  }
  notifyConsole(bootStatusText(file.valid(), clientAddress));
  return file;
}

void BootServer::notifyConsole(const std::string& text) {
  // The zero byte goes with the text (cbData = length + 1).
  std::string data = text;
  data.push_back('\0');
  m_sender->post(std::move(data));
}

}  // namespace tftpd
