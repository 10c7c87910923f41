// The local address list from the address agent that the console carries: written into the run
// folder as ovl_agent.exe, run with "ip", its output trimmed, the file deleted again.
#pragma once

#include <QByteArray>
#include <QString>

namespace console {

class TKMod;

// One usable local IPv4 address a line; throws std::runtime_error when the agent cannot be
// written or started (a copy that cannot be deleted afterwards is no failure: the next run
// replaces it).
QString runAddressAgent(TKMod& kmod, const QByteArray& program);

}  // namespace console
