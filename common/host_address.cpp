// Numeric addresses through inet_pton (Asio's make_address); names through a hosts-file reader
// of our own, which a static program can run anywhere.
#include "common/host_address.h"

#include "common/text.h"

#include <fstream>
#include <sstream>

namespace common {

std::optional<boost::asio::ip::address> hostAddress(const std::string& host, const std::string& hostsFile) {
  boost::system::error_code ec;
  const boost::asio::ip::address numeric = boost::asio::ip::make_address(host, ec);
  if (!ec) return numeric;
  if (host.empty()) return std::nullopt;

  // Lines of "address name [aliases...]"; "#" starts a comment.
  std::ifstream in(hostsFile);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line.substr(0, line.find('#')));
    std::string addressText;
    if (!(fields >> addressText)) continue;
    const boost::asio::ip::address address = boost::asio::ip::make_address(addressText, ec);
    if (ec) continue;
    for (std::string name; fields >> name;) {
      if (equalsNoCase(name, host)) return address;
    }
  }
  return std::nullopt;
}

}  // namespace common
