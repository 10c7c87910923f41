// Reads ovl_dhcp.ini line by line into DhcpSettings and checks that the values fit together.
#include "dhcp/ini.h"

#include "common/text.h"

#include <cctype>
#include <charconv>
#include <set>
#include <utility>
#include <vector>

namespace dhcp {
namespace {

using common::equalsNoCase;

// Blanks around entries, and the CR of a CR LF line.
std::string_view trim(std::string_view text) { return common::trimBlanks(text); }

// Only ASCII digits are taken, so a sign, blank or hex prefix is refused. Ten digits can still
// overflow: "9999999999" passes the loop, but from_chars reports it out of range.
std::optional<std::uint32_t> parseNumber(std::string_view text) {
  std::uint32_t value = 0;
  if (text.empty() || text.size() > 10) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool isMask(Ipv4 mask) {
  // One bits followed by zero bits only: the inverted mask plus one is a power of two.
  Ipv4 hosts = ~mask;
  return (hosts & (hosts + 1)) == 0;
}

// Names handed to dnsmasq as option values: a comma or backslash would start another field
// or an escape there, so only plain printable characters without those are taken.
bool isPlainName(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    // Space and control characters, quotes, commas, backslashes and every byte outside printable
    // ASCII are refused.
    if (c <= ' ' || c > '~' || c == ',' || c == '\\' || c == '"' || c == '\'') return false;
  }
  return true;
}

enum class Section { None, ListenOn, Logging, RangeSet, Service };

// An entry's key as it is compared: without regard to case.
std::string foldedKey(std::string_view key) {
  // Folded keys go into `seen`, so "subnetmask" after "SubnetMask" counts as the same key given
  // twice.
  std::string folded(key);
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

}  // namespace

std::optional<Ipv4> parseIpv4(std::string_view text) {
  Ipv4 address = 0;
  for (int part = 0; part < 4; ++part) {
    std::size_t dot = text.find('.');
    std::string_view digits = part < 3 ? text.substr(0, dot) : text;
    if (part < 3 && dot == std::string_view::npos) return std::nullopt;
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    auto value = parseNumber(digits);
    if (!value || *value > 255) return std::nullopt;
    address = (address << 8) | *value;
    if (part < 3) text.remove_prefix(dot + 1);
  }
  return address;
}

std::string formatIpv4(Ipv4 address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

std::optional<DhcpSettings> parseIni(std::string_view text, std::string& error) {
  DhcpSettings settings;
  Section section = Section::None;
  bool haveListen = false, haveRange = false, haveMask = false, haveLease = false;
  // Every entry counts once: a second one of the same key is refused rather than either taken.
  std::set<std::pair<Section, std::string>> seen;
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    // After the loop, lineNumber is set back to 0, so the closing checks report without a line
    // prefix.
    error = lineNumber > 0 ? "line " + std::to_string(lineNumber) + ": " + why : why;
    return std::nullopt;
  };

  while (!text.empty()) {
    ++lineNumber;
    std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    // A last line without '\n' is still read, and a trailing '\n' adds no empty line.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // The length is measured before trimming, so leading and trailing blanks count toward the
    // limit.
    if (raw.size() > kMaxLineLength) return fail("line longer than " + std::to_string(kMaxLineLength) + " characters");
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;

    if (line.front() == '[') {
      // Section headers must match the whole trimmed line exactly, with case, unlike entry keys.
      if (line == "[LISTEN_ON]") section = Section::ListenOn;
      else if (line == "[LOGGING]") section = Section::Logging;
      else if (line == "[RANGE_SET]") section = Section::RangeSet;
      else if (line == "[SERVICE]") section = Section::Service;
      else return fail("unknown section " + std::string(line));
      continue;
    }

    if (section == Section::None) return fail("entry outside a section");
    if (section == Section::ListenOn) {
      auto address = parseIpv4(line);
      if (!address) return fail("listen address is not an IPv4 address: " + std::string(line));
      // The address is parsed first, so a malformed second line reports the parse error rather
      // than the duplicate.
      if (haveListen) return fail("more than one listen address");
      settings.listenAddress = *address;
      haveListen = true;
      continue;
    }

    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return fail("entry without '=': " + std::string(line));
    std::string_view key = trim(line.substr(0, equals));
    std::string_view value = trim(line.substr(equals + 1));
    std::string keyText(key);
    // Duplicates are counted per section. The key is recorded even when it turns out to be
    // unknown, but the parse fails then anyway.
    if (!seen.emplace(section, foldedKey(key)).second) return fail(keyText + " given twice");

    if (section == Section::Logging) {
      if (!equalsNoCase(key, "LogLevel")) return fail("unknown entry " + keyText + " in [LOGGING]");
      // Any LogLevel other than "None" (in any case) keeps logging on.
      settings.quiet = equalsNoCase(value, "None");
      continue;
    }

    if (section == Section::Service) {
      if (!equalsNoCase(key, "User")) return fail("unknown entry " + keyText + " in [SERVICE]");
      if (!isPlainName(value)) return fail("User is not a plain name: " + std::string(value));
      settings.serviceUser = value;
      continue;
    }

    if (equalsNoCase(key, "DHCPRange")) {
      std::size_t dash = value.find('-');
      auto first = parseIpv4(trim(value.substr(0, dash)));
      auto last = dash == std::string_view::npos ? std::nullopt : parseIpv4(trim(value.substr(dash + 1)));
      if (!first || !last) return fail("DHCPRange is not two addresses joined by '-'");
      if (*first > *last) return fail("DHCPRange ends before it begins");
      settings.rangeFirst = *first;
      settings.rangeLast = *last;
      haveRange = true;
    } else if (equalsNoCase(key, "SubnetMask")) {
      auto mask = parseIpv4(value);
      // A zero mask is refused on its own, apart from the isMask test.
      if (!mask || !isMask(*mask) || *mask == 0) return fail("SubnetMask is not a subnet mask: " + std::string(value));
      settings.subnetMask = *mask;
      haveMask = true;
    } else if (equalsNoCase(key, "AddressTime")) {
      auto seconds = parseNumber(value);
      // The lease is kept between 1 and 0x7fffffff seconds.
      if (!seconds || *seconds == 0 || *seconds > 0x7fffffffu) {
        return fail("AddressTime is not a number of seconds: " + std::string(value));
      }
      settings.leaseSeconds = *seconds;
      haveLease = true;
    } else if (equalsNoCase(key, "NextServer")) {
      auto next = parseIpv4(value);
      if (!next) return fail("NextServer is not an IPv4 address: " + std::string(value));
      settings.nextServer = *next;
    } else if (equalsNoCase(key, "TFTPServerName")) {
      if (!isPlainName(value)) return fail("TFTPServerName is not a plain name: " + std::string(value));
      settings.tftpServerName = value;
    } else if (equalsNoCase(key, "BootFileOption")) {
      if (!isPlainName(value)) return fail("BootFileOption is not a plain file name: " + std::string(value));
      settings.bootFile = value;
    } else {
      return fail("unknown entry " + keyText + " in [RANGE_SET]");
    }
  }

  lineNumber = 0;
  if (!haveListen) return fail("no listen address in [LISTEN_ON]");
  if (!haveRange) return fail("no DHCPRange in [RANGE_SET]");
  if (!haveMask) return fail("no SubnetMask in [RANGE_SET]");
  if (!haveLease) return fail("no AddressTime in [RANGE_SET]");
  Ipv4 network = settings.listenAddress & settings.subnetMask;
  if ((settings.rangeFirst & settings.subnetMask) != network || (settings.rangeLast & settings.subnetMask) != network) {
    return fail("DHCPRange " + formatIpv4(settings.rangeFirst) + "-" + formatIpv4(settings.rangeLast) +
                " lies outside the network of " + formatIpv4(settings.listenAddress) + "/" +
                formatIpv4(settings.subnetMask));
  }
  // NextServer or TFTPServerName given without a BootFileOption is refused rather than ignored.
  bool boot = settings.nextServer || !settings.tftpServerName.empty() || !settings.bootFile.empty();
  if (boot && settings.bootFile.empty()) return fail("network boot without BootFileOption");
  return settings;
}

}  // namespace dhcp
