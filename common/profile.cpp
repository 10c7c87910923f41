// The process-wide profile that tells the shared helpers whether they run in the console or a CGI.
#include "common/profile.h"

namespace common {

Profile& profile() {
  static Profile instance;
  return instance;
}

std::string_view logPrefix() {
  return profile().console ? "Quill " : "";
}

}  // namespace common
