// The simulator's HTTP/1.1 listener: one thread per connection, keep-alive and close both honoured.
#pragma once

#include "tools/sitesim/simulator.h"

#include <functional>
#include <string>

namespace sitesim {

// Binds `address`:`port` (0 picks a free port), calls `ready` with the address and the real
// port once it accepts, then serves until the process ends. Throws when it cannot listen.
void runServer(Simulator& simulator, const std::string& address, unsigned short port,
               const std::function<void(const std::string&, unsigned short)>& ready);

}  // namespace sitesim
