// Where the agent reads the adapters from: per adapter, its primary IPv4 address as dotted text.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace agent {

class AdapterSource {
 public:
  virtual ~AdapterSource() = default;
  // One entry per adapter in the platform's order; empty text for an adapter without an address.
  virtual std::vector<std::string> adapterAddresses() = 0;
};

// The machine's own adapters (getifaddrs): interfaces that are up, in interface index order,
// each with the first IPv4 address the kernel lists for it.
std::unique_ptr<AdapterSource> systemAdapters();

}  // namespace agent
