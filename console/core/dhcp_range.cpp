// The DHCP settings check and the range view of the dialog's address list.
#include "console/core/dhcp_range.h"

#include <optional>

#include "common/text.h"
#include "console/core/text_lines.h"
#include "console/core/trim.h"

namespace console {
namespace {

// The dotted text as an address, only in its plain form (as the range's own texts are written),
// so that it can be compared with them.
bool readPlainAddress(const QString& text, std::uint32_t& address) {
  // Each part must be exactly how QString::number writes it, so "010" is refused even though it
  // reads as 10. The four parts fill the value from the high byte down.
  const QStringList parts = text.split('.');
  if (parts.size() != 4) return false;
  std::uint32_t value = 0;
  for (const QString& part : parts) {
    bool ok = false;
    const uint number = part.toUInt(&ok);
    if (!ok || number > 255 || QString::number(number) != part) return false;
    value = (value << 8) | number;
  }
  address = value;
  return true;
}

}  // namespace

QString dottedAddress(std::uint32_t address) {
  return QStringLiteral("%1.%2.%3.%4")
      .arg(address >> 24)
      .arg((address >> 16) & 0xFF)
      .arg((address >> 8) & 0xFF)
      .arg(address & 0xFF);
}

bool readWholeNumber(const QString& text, qint64& value) {
  const std::optional<std::int64_t> number = common::parseWholeNumber(text.toStdString());
  // The value must fit in a signed 32-bit int; larger numbers are refused even though qint64 could
  // hold them.
  if (!number || *number < INT32_MIN || *number > INT32_MAX) return false;
  value = *number;
  return true;
}

AddrList::AddrList(std::uint32_t prefix, std::uint32_t firstHost, std::uint32_t lastHost, int cidr,
                   std::int64_t serverHost)
    : m_prefix(prefix), m_firstHost(firstHost), m_serverHost(serverHost) {
  // Shifting a 32-bit value by 32 is undefined, so a prefix length of zero is handled on its own;
  // a cidr of 24 gives 0xFFFFFF00.
  m_mask = cidr == 0 ? 0 : ~std::uint32_t{0} << (32 - cidr);
  // Counted in 64 bits, so a range covering all 2^32 host numbers does not wrap to zero.
  m_count = std::uint64_t{lastHost} - firstHost + 1;
  if (m_serverHost >= 0) --m_count;
}

std::uint32_t AddrList::hostAddress(std::uint64_t k) const {
  std::uint64_t host = std::uint64_t{m_firstHost} + k;
  // Skips the server's host number. With firstHost 0 and server 1, k 0 gives host 0 and k 1 gives
  // host 2.
  if (m_serverHost >= 0 && host >= static_cast<std::uint64_t>(m_serverHost)) ++host;
  return m_prefix | static_cast<std::uint32_t>(host);
}

QString AddrList::at(qsizetype index) const {
  if (index < 0 || index >= size()) return {};
  if (index == 0) return dottedAddress(hostAddress(0));
  if (index == 1) return dottedAddress(hostAddress(m_count - 1));
  if (index == 2) return dottedAddress(m_mask);
  return dottedAddress(hostAddress(static_cast<std::uint64_t>(index) - 2));
}

QStringList AddrList::toStringList() const {
  QStringList entries;
  for (qsizetype i = 0; i < size(); ++i) entries << at(i);
  return entries;
}

bool classDefaults(const QString& server, QString& network, QString& cidr) {
  const qsizetype firstDot = server.indexOf('.');
  if (firstDot < 0) return false;
  qint64 first = 0;
  if (!readWholeNumber(server.left(firstDot), first)) return false;
  // Up to the n-th dot (the whole text when it has fewer dots).
  auto upToDot = [&](int n) {
    qsizetype pos = -1;
    for (int i = 0; i < n; ++i) {
      pos = server.indexOf('.', pos + 1);
      if (pos < 0) return server;
    }
    return server.left(pos);
  };
  if (first < 128) {
    network = QString::number(first) + ".0.0.0";
    cidr = "8";
  } else if (first < 192) {
    network = upToDot(2) + ".0.0";
    cidr = "16";
  } else if (first < 224) {
    network = upToDot(3) + ".0";
    cidr = "24";
  } else {
    return false;
  }
  return true;
}

DhcpCheck checkDhcpSettings(const QString& server, const QString& network, const QString& cidr) {
  DhcpCheck check;
  if (server.isEmpty()) {
    check.message = kNoServerMessage;
    return check;
  }
  const QStringList lines = dottedParts(network);
  if (lines.size() != 4) {
    check.message = kBadNetworkMessage;
    return check;
  }
  QStringList parts;
  std::uint32_t networkAddress = 0;
  for (const QString& line : lines) {
    const QString part = trimControls(line);
    qint64 value = 0;
    if (!readWholeNumber(part, value) || value < 0 || value > 255) {
      check.message = kBadNetworkMessage;
      return check;
    }
    parts << part;
    networkAddress = (networkAddress << 8) | static_cast<std::uint32_t>(value);
  }
  // The network text is rewritten as soon as all four parts have been read, even when the CIDR
  // check below fails.
  check.networkText = parts.join('.');
  check.networkRewritten = true;

  qint64 prefixLength = 0;
  // Limiting the prefix to 1 through 31 keeps hostBits between 1 and 31, so the shift below stays
  // defined and hostMask is never zero.
  if (!readWholeNumber(cidr, prefixLength) || prefixLength < 1 || prefixLength > 31) {
    check.message = kBadCidrMessage;
    return check;
  }
  // The range: the entered network with its host bits replaced by every number from the entered
  // host bits up to all ones.
  const int hostBits = 32 - static_cast<int>(prefixLength);
  const std::uint32_t hostMask = (std::uint32_t{1} << hostBits) - 1;  // hostBits <= 31
  const std::uint32_t prefix = networkAddress & ~hostMask;
  const std::uint32_t firstHost = networkAddress & hostMask;
  std::int64_t serverHost = -1;
  std::uint32_t serverAddress = 0;
  if (readPlainAddress(server, serverAddress) && (serverAddress & ~hostMask) == prefix &&
      (serverAddress & hostMask) >= firstHost)
    serverHost = serverAddress & hostMask;
  const std::uint64_t available =
      std::uint64_t{hostMask} - firstHost + 1 - (serverHost >= 0 ? 1 : 0);
  // At least three addresses are needed; for example, a /31 on an even network gives only 2 host
  // numbers and is refused.
  if (available < 3) {
    check.message = kNoHostMessage;
    return check;
  }
  check.addrList = AddrList(prefix, firstHost, hostMask, static_cast<int>(prefixLength), serverHost);
  return check;
}

}  // namespace console
