// The boot file server: serves the files of the boot folder over TFTP and reports every read
// request to the console's window with the boot status message, sent by a thread of its own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/winmsg.h"
#include "tftpd/server.h"
#include "tftpd/status_sender.h"

namespace tftpd {

constexpr std::uint64_t kBootStatusDataNumber = 200;

// The console's window handle as given on the command line: a decimal number; 0 for anything else.
platform::winmsg::Handle parseWindowHandle(std::string_view argument);

// The status text: "1" (granted) or "2" (refused) followed at once by the client's address.
std::string bootStatusText(bool granted, std::string_view clientAddress);

class BootServer {
 public:
  // `console` 0 means no console is known: start() then serves nothing.
  BootServer(platform::winmsg::Handle console, std::filesystem::path bootFolder, Settings settings, LogSink log = {});

  // Serves when a console is known; false with the reason when the port cannot be had.
  bool start(std::string& error);
  void stop() { m_server.stop(); }
  bool serving() const { return m_serving; }
  std::uint16_t port() const { return m_server.port(); }
  std::size_t activeTransfers() const { return m_server.activeTransfers(); }

 private:
  UniqueFd onRead(std::string& fileName, const std::string& clientAddress);
  void notifyConsole(const std::string& text);

  platform::winmsg::Handle m_console;
  std::filesystem::path m_bootFolder;
  LogSink m_log;
  // The server's own window: its handle goes with every message (wParam).
  std::unique_ptr<platform::winmsg::Window> m_window;
  // Made by start(); declared before the server, which posts to it, so that it outlives it.
  std::unique_ptr<StatusSender> m_sender;
  Server m_server;
  bool m_serving = false;
};

}  // namespace tftpd
