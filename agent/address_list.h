// The agent's "ip" mode: the usable addresses of the adapters, one line each, ended by CR LF.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "agent/adapter_source.h"

namespace agent {

// False for an empty address and for the first octets 0, 100, 127, 169, 224, 240 and 255,
// which are told apart by the text's prefix ("0.", "100.", ...), not by network ranges.
bool isUsableAddress(const std::string& address);

// The output of the "ip" mode for these adapters: each usable address and CR LF, in order.
std::string addressList(const std::vector<std::string>& adapterAddresses);

// The whole program: with exactly the one argument "ip" it writes the address list of `source`
// to `out`; any other command line writes nothing. The exit code is 0 either way, unless the
// list could not be written out whole: then it is 1.
int runAgent(const std::vector<std::string>& args, AdapterSource& source, std::ostream& out);

}  // namespace agent
