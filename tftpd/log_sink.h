// Where the boot file server writes its log lines (the program: standard error; tests: a list).
#pragma once

#include <functional>
#include <string>

namespace tftpd {

// Takes one line without its line end; called on any of the server's threads.
using LogSink = std::function<void(const std::string& line)>;

}  // namespace tftpd
