// ovl_tftpd.exe <console window handle>: serves the boot folder "pxe" beside the program over
// TFTP on UDP port 69 until it is ended; with no handle (or 0) it only waits to be ended.
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "tftpd/boot_server.h"

int main(int argc, char** argv) {
  auto console = tftpd::parseWindowHandle(argc > 1 ? argv[1] : "");
  // On an error the folder is empty and the files come from ./pxe: the program still serves what
  // it can rather than not starting.
  std::error_code ec;
  auto programFolder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  tftpd::BootServer server(console, programFolder / "pxe", tftpd::Settings{}, [](const std::string& line) {
    // One write per line, so that lines from several threads do not mix; a failed write loses
    // only that line.
    std::string text = "ovl_tftpd: " + line + "\n";
    if (::write(STDERR_FILENO, text.data(), text.size()) < 0) return;
  });
  std::string error;
  if (!server.start(error)) std::cerr << "ovl_tftpd: " << error << "; serving nothing\n";
  for (;;) ::pause();  // ended by a signal
}
