// Stand-in for the shared log routine while the common library is not built yet: hands each
// line to the profile's sink, which the tests set to collect the lines.
#include "common/log.h"
#include "common/profile.h"

namespace common {

Profile& profile() {
  static Profile instance;
  return instance;
}

void doLog(const std::string& line) {
  if (profile().logSink) profile().logSink(line);
}

}  // namespace common
