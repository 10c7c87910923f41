// Reading the client address from proxy headers.
#include "webexec/jtresource/client_address.h"

#include "common/text.h"

#include <vector>

namespace jtresource {
namespace {


// A whole decimal number from 0 to 255 (leading zeros allowed, no sign).
bool isOctet(std::string_view part) {
  // Rejects an empty part; the value is checked after each digit, so "0000255" passes, while "256"
  // fails at its third digit and a long run of digits cannot grow past 255.
  if (part.empty()) return false;
  int value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > 255) return false;
  }
  return true;
}

}  // namespace

std::string getSafeIP(std::string_view headerValue) {
  std::string_view first = common::trimControlsAndDel(headerValue.substr(0, headerValue.find(',')));
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t dot = first.find('.'); dot != std::string_view::npos; dot = first.find('.', start)) {
    parts.push_back(first.substr(start, dot - start));
    start = dot + 1;
  }
  parts.push_back(first.substr(start));
  // Text without exactly three dots, such as "::1", is returned unchanged.
  if (parts.size() != 4) return std::string(first);
  for (std::string_view part : parts) {
    if (!isOctet(part)) return std::string();
  }
  return std::string(first);
}

std::string clientAddress(const webexec::CgiRequest& request) {
  std::string address;
  // Each source is tried only while the address is still empty; X-Real-IP wins when it is usable.
  if (const std::string* realIp = request.headers.find("X-Real-IP")) address = getSafeIP(*realIp);
  if (address.empty()) {
    if (const std::string* forwarded = request.headers.find("X-Forwarded-For")) address = getSafeIP(*forwarded);
  }
  if (address.empty()) address = request.remoteAddr;
  return address;
}

}  // namespace jtresource
