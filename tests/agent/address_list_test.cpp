// The "ip" mode's address filter and output, fed through the adapter interface.
#include <gtest/gtest.h>

#include <sstream>

#include "agent/address_list.h"

namespace {

class FakeAdapters : public agent::AdapterSource {
 public:
  explicit FakeAdapters(std::vector<std::string> addresses) : m_addresses(std::move(addresses)) {}
  std::vector<std::string> adapterAddresses() override { return m_addresses; }

 private:
  std::vector<std::string> m_addresses;
};

struct AddressCase {
  const char* name;
  std::vector<std::string> adapters;
  std::string expected;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class AgentAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(AgentAddressTest, PrintsUsableAddressesInAdapterOrder) {
  FakeAdapters adapters(GetParam().adapters);
  std::ostringstream out;
  EXPECT_EQ(agent::runAgent({"ip"}, adapters, out), 0);
  EXPECT_EQ(out.str(), GetParam().expected);
}

const AddressCase kAddressCases[] = {
    {"LoopbackBetweenTwo", {"192.168.1.10", "127.0.0.1", "10.0.0.5"}, "192.168.1.10\r\n10.0.0.5\r\n"},
    {"NoAddressOrZero", {"", "0.0.0.0", "0.1.2.3", "172.16.0.1"}, "172.16.0.1\r\n"},
    {"WholeFirstOctet169And100", {"169.254.10.20", "169.1.2.3", "100.64.0.1", "100.1.1.1"}, ""},
    {"MulticastAndReservedByPrefixOnly",
     {"225.1.1.1", "224.0.0.1", "241.0.0.1", "240.0.0.1", "255.255.255.255"},
     "225.1.1.1\r\n241.0.0.1\r\n"},
    // Prefixes are whole octets: 10.x, 1.x and 12.x share no prefix with the excluded ones.
    {"SimilarButAllowedOctets", {"10.0.0.1", "1.2.3.4", "12.7.0.1", "16.9.0.1"},
     "10.0.0.1\r\n1.2.3.4\r\n12.7.0.1\r\n16.9.0.1\r\n"},
    {"NoAdapters", {}, ""},
    {"OnlyExcluded", {"127.0.0.1", "169.254.1.1"}, ""},
    {"SameAddressTwice", {"192.168.0.7", "192.168.0.7"}, "192.168.0.7\r\n192.168.0.7\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AgentAddressTest, testing::ValuesIn(kAddressCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AgentCommandLine, OnlyTheSingleLowerCaseIpSelectsTheMode) {
  const std::vector<std::vector<std::string>> others = {
      {}, {"IP"}, {"Ip"}, {"ip4"}, {"ip", "x"}, {"x", "ip"}, {""}};
  for (const auto& args : others) {
    SCOPED_TRACE(testing::PrintToString(args));
    FakeAdapters adapters({"192.168.1.10"});
    std::ostringstream out;
    EXPECT_EQ(agent::runAgent(args, adapters, out), 0);
    EXPECT_EQ(out.str(), "");
  }
}

// An output stream whose every write fails, as a full disk or a closed pipe makes it.
class FailingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(AgentOutput, UnwritableOutputEndsWithNonZeroExit) {
  FailingBuffer buffer;
  std::ostream out(&buffer);
  FakeAdapters adapters({"192.168.1.10"});
  EXPECT_NE(agent::runAgent({"ip"}, adapters, out), 0);
  // Nothing to write is no failure, even on such a stream.
  FakeAdapters none({});
  std::ostream empty(&buffer);
  EXPECT_EQ(agent::runAgent({"ip"}, none, empty), 0);
}

}  // namespace
