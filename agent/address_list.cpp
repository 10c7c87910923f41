// Filters and prints the adapter addresses.
#include "agent/address_list.h"

#include <array>
#include <string_view>

namespace agent {

bool isUsableAddress(const std::string& address) {
  if (address.empty()) return false;
  if (address.rfind("0.", 0) == 0) return false;
  static constexpr std::array<std::string_view, 6> kExcluded{"100.", "127.", "169.",
                                                             "224.", "240.", "255."};
  for (auto prefix : kExcluded)
    if (std::string_view(address).substr(0, 4) == prefix) return false;
  return true;
}

std::string addressList(const std::vector<std::string>& adapterAddresses) {
  std::string text;
  for (const auto& address : adapterAddresses) {
    if (!isUsableAddress(address)) continue;
    text += address;
    text += "\r\n";
  }
  return text;
}

int runAgent(const std::vector<std::string>& args, AdapterSource& source, std::ostream& out) {
  if (args.size() != 1 || args[0] != "ip") return 0;
  out << addressList(source.adapterAddresses());
  out.flush();
  // Output that could not be written (a full disk, a closed pipe) ends the run as a failure.
  return out ? 0 : 1;
}

}  // namespace agent
