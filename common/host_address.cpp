// Numeric addresses through inet_pton (Asio's make_address); names through a hosts-file reader
// of our own, which a static program can run anywhere.
#include "common/host_address.h"

#include "common/file.h"
#include "common/text.h"

#include <algorithm>
#include <string_view>

namespace common {
namespace {

// The next field of blank-separated text, advancing `rest` past it; empty at the end.
std::string_view nextField(std::string_view& rest) {
  const std::size_t start = rest.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  const std::size_t end = std::min(rest.find_first_of(" \t\r"), rest.size());
  const std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end);
  return field;
}

}  // namespace

std::optional<boost::asio::ip::address> hostAddress(const std::string& host, const std::string& hostsFile) {
  boost::system::error_code ec;
  const boost::asio::ip::address numeric = boost::asio::ip::make_address(host, ec);
  if (!ec) return numeric;
  if (host.empty()) return std::nullopt;

  // Lines of "address name [aliases...]"; "#" starts a comment.
  std::string hosts;
  if (!readWholeFile(hostsFile, hosts)) return std::nullopt;
  std::string_view rest = hosts;
  while (!rest.empty()) {
    const std::size_t lineEnd = std::min(rest.find('\n'), rest.size());
    std::string_view fields = rest.substr(0, lineEnd);
    rest.remove_prefix(std::min(lineEnd + 1, rest.size()));
    fields = fields.substr(0, fields.find('#'));
    const std::string_view addressText = nextField(fields);
    if (addressText.empty()) continue;
    const boost::asio::ip::address address = boost::asio::ip::make_address(addressText, ec);
    if (ec) continue;
    for (std::string_view name = nextField(fields); !name.empty(); name = nextField(fields)) {
      if (equalsNoCase(name, host)) return address;
    }
  }
  return std::nullopt;
}

}  // namespace common
