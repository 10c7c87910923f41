// boot_status_listener <handle>: a stand-in for the console's main window in network boot tests.
// It receives the boot file server's status messages on that window handle, counts them as the
// console does, and prints the labels after each message: "granted=N refused=M last=ADDRESS".
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "console/core/boot_status.h"
#include "platform/winmsg.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: boot_status_listener <window handle>\n";
    return 2;
  }
  auto window = platform::winmsg::Window::createWithHandle(std::strtoull(argv[1], nullptr, 10));
  if (!window) {
    std::cerr << "boot_status_listener: window handle " << argv[1] << " is taken\n";
    return 2;
  }
  console::BootStatus status;
  for (;;) {
    window->receiveOne(
        [&](const platform::winmsg::CopyData& message) {
          status.copyData(message.dwData, QByteArray::fromStdString(message.data));
          const auto& labels = status.labels();
          std::cout << "granted=" << labels.lblPXEOK.toStdString() << " refused=" << labels.lblPXEErr.toStdString()
                    << " last=" << labels.lblPXEPing.toStdString() << std::endl;
        },
        -1);
  }
}
