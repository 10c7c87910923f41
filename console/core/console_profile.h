// Sets the shared helpers' profile for the console: "Quill " lines, lines through the console's
// debug sender, the site exam server of KMod and KMod's GET throttle.
#pragma once

namespace console {

class DebugSender;
class TKMod;

void installConsoleProfile(TKMod& kmod, DebugSender& sender);
// Back to the plain profile (the window that installed it is going).
void removeConsoleProfile();

}  // namespace console
