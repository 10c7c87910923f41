// The DHCP settings check and the address range it hands out, computed without listing every
// address: the list is a view that derives any entry from the range's bounds.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace console {

// The range the DHCP server hands out, in the order the dialog's address list keeps it:
// index 0 the lowest address, 1 the highest, 2 the subnet mask, 3.. the addresses between
// (ascending), the server's own address left out everywhere. Empty until the first valid check.
class AddrList {
 public:
  AddrList() = default;
  AddrList(std::uint32_t prefix, std::uint32_t firstHost, std::uint32_t lastHost, int cidr,
           std::int64_t serverHost);

  qsizetype size() const { return m_count == 0 ? 0 : static_cast<qsizetype>(m_count + 1); }
  bool isEmpty() const { return m_count == 0; }
  // The dotted address (or mask) at `index`; empty outside the list.
  QString at(qsizetype index) const;
  QString last() const { return at(size() - 1); }
  QStringList toStringList() const;  // every entry: only for small ranges (tests, display)

 private:
  // The k-th address of the range (ascending, 0-based) without the server's own.
  std::uint32_t hostAddress(std::uint64_t k) const;

  std::uint32_t m_prefix = 0;     // network bits, host bits zero
  std::uint32_t m_firstHost = 0;  // host number of the first address
  std::uint32_t m_mask = 0;
  std::int64_t m_serverHost = -1;  // the server's host number when it lies in the range, else -1
  std::uint64_t m_count = 0;       // addresses of the range without the server's
};

QString dottedAddress(std::uint32_t address);

// Reads a whole number: an optional sign and decimal digits, nothing else, within 32 bits.
bool readWholeNumber(const QString& text, qint64& value);

// cbServerChange's class defaults for a server address: network text and CIDR text; false when
// the address gives none (first part not a number, or 224 and above).
bool classDefaults(const QString& server, QString& network, QString& cidr);

// What validate found: `message` empty when the settings are valid (then `addrList` holds the
// range); `networkText` is the network rewritten as four trimmed parts once all four were read.
struct DhcpCheck {
  QString message;
  QString networkText;
  bool networkRewritten = false;
  AddrList addrList;
};

inline const QString kNoServerMessage = QStringLiteral("Anda harus memilih IP Server");
inline const QString kBadNetworkMessage =
    QStringLiteral("Alamat IP Network yang Anda masukkan tidak valid");
inline const QString kBadCidrMessage = QStringLiteral("Notasi CIDR yang Anda masukkan tidak valid");
inline const QString kNoHostMessage = QStringLiteral("Tidak ada IP Host yang tersedia");

// The dialog's check: `server` is the chosen address (empty when none is chosen).
DhcpCheck checkDhcpSettings(const QString& server, const QString& network, const QString& cidr);

}  // namespace console
