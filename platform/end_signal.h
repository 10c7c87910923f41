// The requests to end a program that arrive as signals (SIGINT, SIGTERM, SIGHUP), turned into a
// readable descriptor so that an event loop can end the program through its normal close path.
#pragma once

namespace platform {

// Installs the handlers once and returns the read end of a pipe that gets one byte per signal
// (-1 when the pipe cannot be made; the signals then keep their default action). Read the bytes
// away with drainEndSignals.
int endSignalFd();
void drainEndSignals();

}  // namespace platform
