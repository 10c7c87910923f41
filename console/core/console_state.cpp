// The small handlers that change ConsoleState without any other effect.
#include "console/core/console_state.h"

namespace console {

void countDebugRelease(DebugControls& debug, bool rightButton) {
  if (!rightButton || debug.shown) return;
  ++debug.rightClicks;
  if (debug.rightClicks >= 3) debug.shown = true;
}

void takeAutoRelayAddress(ConsoleState& state, const QString& address) {
  state.serverIP = address;
  state.autoP.cbxAutoPEnabled = true;
}

}  // namespace console
