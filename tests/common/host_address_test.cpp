// Host addresses without the name service: numeric addresses as they stand, names from a hosts
// file, and what neither gives.
#include "common/host_address.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(HostAddress, NumericAddressesAndHostsFileNames) {
  testsupport::TempFolder dir;
  const std::string hosts = dir.write("hosts",
                                      "# the site's own names\n"
                                      "127.0.0.1\tlocalhost\n"
                                      "10.0.0.5  ujian.tuk  Server-Ujian # the exam server\n"
                                      "10.0.0.6  ujian.tuk\n"
                                      "not-an-address  broken\n"
                                      "fe80::1%lo  linklocal\n"
                                      "::1  localhost ip6-localhost\n"
                                      "   \n");
  const struct {
    const char* host;
    const char* address;  // "" when nothing is found
  } cases[] = {
      {"192.168.1.5", "192.168.1.5"},
      {"::1", "::1"},
      {"2001:db8::7", "2001:db8::7"},
      {"localhost", "127.0.0.1"},        // the first line that names it
      {"UJIAN.tuk", "10.0.0.5"},         // names match whatever their case
      {"server-ujian", "10.0.0.5"},      // an alias
      {"ip6-localhost", "::1"},
      {"linklocal", "fe80::1%lo"},
      {"broken", ""},                    // a line whose address does not parse is passed over
      {"the", ""},                       // words of a comment are no names
      {"ujian", ""},                     // only whole names
      {"10.1", ""},                      // short forms of IPv4 are not addresses here
      {"192.168.1.256", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    const auto address = hostAddress(c.host, hosts);
    EXPECT_EQ(address ? address->to_string() : "", c.address);
  }
}

TEST(HostAddress, AMissingHostsFileLeavesOnlyNumericAddresses) {
  testsupport::TempFolder dir;
  const std::string missing = (dir.path() / "hosts").string();
  EXPECT_FALSE(hostAddress("localhost", missing));
  EXPECT_EQ(hostAddress("10.0.0.5", missing)->to_string(), "10.0.0.5");
}

}  // namespace
}  // namespace common
