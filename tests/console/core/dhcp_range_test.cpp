// The DHCP settings check: class defaults, the four messages, and the range entries the DHCP start
// reads, for small and very large ranges.
#include <gtest/gtest.h>

#include "console/core/dhcp_range.h"

namespace {

using console::checkDhcpSettings;
using console::classDefaults;

// The first octet sets the class: below 128 gives /8, 128 to 191 gives /16, and 192 to 223 gives
// /24. The network is the server with its host part zeroed. From 224 up, text without dots, or a
// non-numeric first part, returns false.
TEST(DhcpClassDefaults, FillsNetworkAndCidrByAddressClass) {
  struct Case {
    const char* server;
    bool changes;
    const char* network;
    const char* cidr;
  };
  const Case cases[] = {
      {"10.1.2.3", true, "10.0.0.0", "8"},
      {"127.0.0.1", true, "127.0.0.0", "8"},
      {"128.1.2.3", true, "128.1.0.0", "16"},
      {"172.16.5.4", true, "172.16.0.0", "16"},
      {"191.255.0.1", true, "191.255.0.0", "16"},
      {"192.168.16.1", true, "192.168.16.0", "24"},
      {"223.1.2.3", true, "223.1.2.0", "24"},
      {"224.0.0.1", false, "", ""},
      {"240.1.1.1", false, "", ""},
      {"192168161", false, "", ""},  // no dot
      {"abc.1.2.3", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    // Both outputs start as "unchanged" so a false return can be shown to leave them untouched.
    QString network = "unchanged";
    QString cidr = "unchanged";
    EXPECT_EQ(classDefaults(c.server, network, cidr), c.changes);
    if (c.changes) {
      EXPECT_EQ(network, c.network);
      EXPECT_EQ(cidr, c.cidr);
    } else {
      EXPECT_EQ(network, "unchanged");
      EXPECT_EQ(cidr, "unchanged");
    }
  }
}

TEST(DhcpCheck, MessagesInTheirOrder) {
  struct Case {
    const char* server;
    const char* network;
    const char* cidr;
    const QString& message;
  };
  // The server is checked first, then the network, then the CIDR (1 to 31), then whether any host
  // remains.
  const Case cases[] = {
      {"", "192.168.1", "0", console::kNoServerMessage},  // no server wins over the other faults
      {"", "192.168.1.0", "24", console::kNoServerMessage},
      {"192.168.1.1", "192.168.1", "24", console::kBadNetworkMessage},
      {"192.168.1.1", "192.168.1.256", "24", console::kBadNetworkMessage},
      {"192.168.1.1", "192..1.0", "24", console::kBadNetworkMessage},
      {"192.168.1.1", "192.168.1.0..", "24", console::kBadNetworkMessage},
      {"192.168.1.1", "192.168.1.-1", "24", console::kBadNetworkMessage},
      {"192.168.1.1", "192.168.1.x", "24", console::kBadNetworkMessage},
      {"192.168.1.1", "", "24", console::kBadNetworkMessage},
      {"192.168.1.1", "192.168.1.0", "0", console::kBadCidrMessage},
      {"192.168.1.1", "192.168.1.0", "32", console::kBadCidrMessage},
      {"192.168.1.1", "192.168.1.0", "", console::kBadCidrMessage},
      {"192.168.1.1", "192.168.1.0", "abc", console::kBadCidrMessage},
      {"192.168.1.1", "192.168.1.0", "2 4", console::kBadCidrMessage},
      {"192.168.1.2", "192.168.1.0", "31", console::kNoHostMessage},
      {"192.168.1.1", "192.168.1.2", "30", console::kNoHostMessage},  // .2 and .3 remain
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 | %2 | %3").arg(c.server, c.network, c.cidr).toStdString());
    const auto check = checkDhcpSettings(c.server, c.network, c.cidr);
    EXPECT_EQ(check.message, c.message);
    // Any failed check leaves addrList empty.
    EXPECT_TRUE(check.addrList.isEmpty());
  }
}

TEST(DhcpCheck, NetworkRewrittenAsTrimmedPartsEvenWhenCidrFails) {
  // Blanks around each part are removed and the parts rejoined with single dots before the CIDR
  // check, so the rewrite is reported even though "x" fails.
  const auto blanks = checkDhcpSettings("192.168.1.1", " 192 . 168\t.1 .0 ", "x");
  EXPECT_EQ(blanks.message, console::kBadCidrMessage);
  EXPECT_TRUE(blanks.networkRewritten);
  EXPECT_EQ(blanks.networkText, "192.168.1.0");

  // A single trailing dot is dropped, while two trailing dots are rejected above.
  const auto trailingDot = checkDhcpSettings("192.168.1.1", "192.168.1.0.", "24");
  EXPECT_EQ(trailingDot.message, "");
  EXPECT_EQ(trailingDot.networkText, "192.168.1.0");

  EXPECT_FALSE(checkDhcpSettings("192.168.1.1", "192.168.1", "24").networkRewritten);
}

TEST(DhcpCheck, RangeEntries) {
  struct Case {
    const char* server;
    const char* network;
    const char* cidr;
    qsizetype size;
    QStringList head;  // entries 0, 1, 2, 3
    const char* last;
  };
  const Case cases[] = {
      {"192.168.16.1", "192.168.16.0", "24", 256,
       {"192.168.16.0", "192.168.16.255", "255.255.255.0", "192.168.16.2"}, "192.168.16.254"},
      {"192.168.1.70", "192.168.1.64", "26", 64,
       {"192.168.1.64", "192.168.1.127", "255.255.255.192", "192.168.1.65"}, "192.168.1.126"},
      {"192.168.1.1", "192.168.1.100", "24", 157,
       {"192.168.1.100", "192.168.1.255", "255.255.255.0", "192.168.1.101"}, "192.168.1.254"},
      {"192.168.1.2", "192.168.1.0", "30", 4,
       {"192.168.1.0", "192.168.1.3", "255.255.255.252", "192.168.1.1"}, "192.168.1.1"},
      // The server at either end of the range is left out there too.
      {"10.0.0.0", "10.0.0.0", "29", 8, {"10.0.0.1", "10.0.0.7", "255.255.255.248", "10.0.0.2"},
       "10.0.0.6"},
      {"10.0.0.7", "10.0.0.0", "29", 8, {"10.0.0.0", "10.0.0.6", "255.255.255.248", "10.0.0.1"},
       "10.0.0.5"},
      // A server outside the range, or written in another form, takes nothing away.
      {"10.9.9.9", "10.0.0.0", "30", 5, {"10.0.0.0", "10.0.0.3", "255.255.255.252", "10.0.0.1"},
       "10.0.0.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 | %2 | %3").arg(c.server, c.network, c.cidr).toStdString());
    const auto check = checkDhcpSettings(c.server, c.network, c.cidr);
    ASSERT_EQ(check.message, "");
    EXPECT_EQ(check.addrList.size(), c.size);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(check.addrList.at(i), c.head[i]) << "entry " << i;
    EXPECT_EQ(check.addrList.last(), c.last);
  }
}

// The three head entries are followed by every host in order, with the server's place skipped.
TEST(DhcpCheck, WholeListOfA26WithoutTheServer) {
  const auto list = checkDhcpSettings("192.168.1.70", "192.168.1.64", "26").addrList.toStringList();
  QStringList expected = {"192.168.1.64", "192.168.1.127", "255.255.255.192"};
  for (int host = 65; host <= 126; ++host)
    if (host != 70) expected << QStringLiteral("192.168.1.%1").arg(host);
  EXPECT_EQ(list, expected);
}

// Without building the addresses, /8 and /1 are answered at once (2^24 and 2^31 addresses).
TEST(DhcpCheck, HugeRangesAnsweredWithoutListingThem) {
  const auto eight = checkDhcpSettings("10.1.2.3", "10.0.0.0", "8");
  ASSERT_EQ(eight.message, "");
  // 2^24 addresses less network, broadcast and server, plus three head entries, gives exactly
  // 2^24.
  EXPECT_EQ(eight.addrList.size(), 16777216);
  EXPECT_EQ(eight.addrList.at(0), "10.0.0.0");
  EXPECT_EQ(eight.addrList.at(1), "10.255.255.255");
  EXPECT_EQ(eight.addrList.at(2), "255.0.0.0");
  EXPECT_EQ(eight.addrList.last(), "10.255.255.254");
  EXPECT_EQ(eight.addrList.at(2 + 0x010202), "10.1.2.2");
  EXPECT_EQ(eight.addrList.at(2 + 0x010203), "10.1.2.4");  // the server's place is skipped

  const auto one = checkDhcpSettings("10.1.2.3", "0.0.0.0", "1");
  ASSERT_EQ(one.message, "");
  // 2^31 − 3 + 3 = 2^31 does not fit a 32-bit int, hence the LL literal.
  EXPECT_EQ(one.addrList.size(), 2147483648LL);
  EXPECT_EQ(one.addrList.at(0), "0.0.0.0");
  EXPECT_EQ(one.addrList.at(1), "127.255.255.255");
  EXPECT_EQ(one.addrList.at(2), "128.0.0.0");
  EXPECT_EQ(one.addrList.last(), "127.255.255.254");
  // An index equal to the size yields an empty string.
  EXPECT_EQ(one.addrList.at(one.addrList.size()), "");
}

}  // namespace
