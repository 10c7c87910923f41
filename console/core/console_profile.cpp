// The console's profile of the shared helpers.
#include "console/core/console_profile.h"

#include "common/profile.h"
#include "console/core/debug_sender.h"
#include "console/core/kmod.h"

namespace console {

// The lambdas hold references, so kmod and sender must outlive the profile until
// removeConsoleProfile resets it.
void installConsoleProfile(TKMod& kmod, DebugSender& sender) {
  common::Profile& profile = common::profile();
  profile.console = true;
  profile.logSink = [&sender](const std::string& line) { sender.sendDebug(line); };
  profile.beforeGet = [&kmod] { kmod.beforeGet(); };
  profile.afterGet = [&kmod] { kmod.afterGet(); };
}

// The whole profile is replaced by a default-constructed one, which drops the lambdas that refer
// to the console's objects.
void removeConsoleProfile() { common::profile() = common::Profile{}; }

}  // namespace console
