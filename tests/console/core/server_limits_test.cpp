// The console's lighttpd limits within the hard descriptor limit, the operator's directives in
// their place, and the per-client cap read from the operator's settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "console/core/client_cap.h"
#include "console/core/server_limits.h"

namespace {

using console::ServerConfigEntries;

TEST(ServerLimits, DescriptorsStayWithinTheHardLimitAndTheOperatorsDirectivesAreLeftToThem) {
  constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    const char* what;
    ServerConfigEntries operatorEntries;
    std::uint64_t hardLimit;
    ServerConfigEntries expected;
  };
  const Case cases[] = {
      {"a desktop's hard limit", {}, 524288,
       {{"server.max-fds", "16384"}, {"server.max-connections", "5461"}, {"server.max-read-idle", "20"}}},
      {"no hard limit", {}, kNoLimit,
       {{"server.max-fds", "16384"}, {"server.max-connections", "5461"}, {"server.max-read-idle", "20"}}},
      // lighttpd keeps the limit it started with when asked past the hard limit, without a word.
      {"a low hard limit", {{"server.bind", "\"127.0.0.1\""}}, 4096,
       {{"server.max-fds", "4096"}, {"server.max-connections", "1365"}, {"server.max-read-idle", "20"}}},
      {"the operator's descriptors: lighttpd derives the connections from them", {{"server.max-fds", "2048"}}, 524288,
       {{"server.max-read-idle", "20"}}},
      {"the operator's connections", {{"server.max-connections", "300"}}, 524288,
       {{"server.max-fds", "16384"}, {"server.max-read-idle", "20"}}},
      {"the operator's read idle", {{"server.max-read-idle", "60"}}, 524288,
       {{"server.max-fds", "16384"}, {"server.max-connections", "5461"}}},
      // lighttpd's names are case-sensitive: this one is not the directive, so the console's stays.
      {"another spelling", {{"Server.Max-Fds", "2048"}}, 524288,
       {{"server.max-fds", "16384"}, {"server.max-connections", "5461"}, {"server.max-read-idle", "20"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(console::serverLimitEntries(c.operatorEntries, c.hardLimit), c.expected);
  }
}

TEST(ClientCap, TheOperatorsCapReplacesTheDefaultWhenItIsAWholeNumber) {
  struct Case {
    const char* value;  // nullptr: no such entry
    int cap;
    bool problem;
  };
  const Case cases[] = {
      {nullptr, console::kDefaultClientConnectionCap, false},
      {"64", 64, false},
      {"0", 0, false},  // no cap
      {"65535", 65535, false},
      {"65536", console::kDefaultClientConnectionCap, true},
      {"", console::kDefaultClientConnectionCap, true},
      {"-1", console::kDefaultClientConnectionCap, true},
      {"\"64\"", console::kDefaultClientConnectionCap, true},
      {"12 ", console::kDefaultClientConnectionCap, true},
      {"99999999999999999999", console::kDefaultClientConnectionCap, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(none)");
    ServerConfigEntries entries = {{"server.bind", "\"127.0.0.1\""}};
    if (c.value) entries.emplace_back(console::kClientCapDirective, c.value);
    std::string problem;
    EXPECT_EQ(console::clientConnectionCap(entries, problem), c.cap);
    EXPECT_EQ(!problem.empty(), c.problem) << problem;
  }
}

}  // namespace
