// The system's adapters from getifaddrs, ordered by interface index.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <system_error>

#include "agent/adapter_source.h"

namespace agent {
namespace {

class IfaddrsSource : public AdapterSource {
 public:
  std::vector<std::string> adapterAddresses() override {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
      throw std::system_error(errno, std::generic_category(), "getifaddrs");
    // index -> first IPv4 address; an interface that is up but has none keeps an empty text.
    std::map<unsigned, std::string> byIndex;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
      if (!(entry->ifa_flags & IFF_UP)) continue;
      // A labelled address ("eth0:1") belongs to its interface ("eth0").
      std::string name = entry->ifa_name;
      name = name.substr(0, name.find(':'));
      unsigned index = ::if_nametoindex(name.c_str());
      if (index == 0) continue;
      std::string& slot = byIndex[index];
      if (!slot.empty() || !entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
      char text[INET_ADDRSTRLEN] = {};
      const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
      if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) slot = text;
    }
    ::freeifaddrs(list);
    std::vector<std::string> addresses;
    for (auto& [index, address] : byIndex) addresses.push_back(address);
    return addresses;
  }
};

}  // namespace

std::unique_ptr<AdapterSource> systemAdapters() { return std::make_unique<IfaddrsSource>(); }

}  // namespace agent
