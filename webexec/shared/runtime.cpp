// Web root, GUIDs and the local-time clock of the CGI unit.
#include "webexec/shared/runtime.h"

#include "common/log.h"

#include <uuid/uuid.h>

#include <ctime>
#include <filesystem>
#include <system_error>

namespace webexec {

std::string getBasePath() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // program file -> htdocs -> win32 -> web root
  return program.parent_path().parent_path().parent_path().string();
}

std::string getGUIDStr() {
  // libuuid always yields a GUID (a random one when no time-based one can be had).
  uuid_t id;
  uuid_generate(id);
  char text[37];
  uuid_unparse_lower(id, text);
  return text;
}

std::int64_t getTickSec() {
  std::timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
    common::doLog("getTickSec Exception: clock_gettime failed");
    return 0;
  }
  std::time_t seconds = now.tv_sec + (now.tv_nsec >= 500000000 ? 1 : 0);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) {
    common::doLog("getTickSec Exception: localtime_r failed");
    return 0;
  }
  return static_cast<std::int64_t>(timegm(&local));
}

}  // namespace webexec
