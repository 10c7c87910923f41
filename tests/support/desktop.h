// Puts this test process (and the children it starts) on a desktop of its own, so that named
// windows such as the debug viewer do not meet those of test processes running in parallel.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testsupport {

inline void useOwnDesktop() { setenv("OVL_DESKTOP", ("test" + std::to_string(getpid())).c_str(), 1); }

}  // namespace testsupport
