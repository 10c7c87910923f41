// The simulator in-process: the record keeps its newest requests only.
#include "tools/sitesim/simulator.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace {

// Five requests go past the record limit; with sequence numbers counted from 1, requests 1 to 5
// are dropped, so the oldest kept is 6 and the newest is total.
TEST(SitesimRecord, KeepsTheNewestRequestsWithRunningSequence) {
  sitesim::Bank bank;
  std::string error;
  ASSERT_TRUE(sitesim::loadBank(SITESIM_BANK, bank, error)) << error;
  sitesim::Simulator sim(std::move(bank));
  const std::size_t total = sitesim::Simulator::kRecordLimit + 5;
  for (std::size_t i = 0; i < total; ++i) {
    sitesim::HttpReply r = sim.handle({"GET", "/?mod=ident&uid=abcdefgh", "", ""});
    ASSERT_EQ(r.status, 200);
  }
  // The record is read as a JSON array with the oldest kept request first.
  auto record = boost::json::parse(sim.handle({"GET", "/_sim/record", "", ""}).body).as_array();
  ASSERT_EQ(record.size(), sitesim::Simulator::kRecordLimit);
  EXPECT_EQ(record.front().at("seq").as_int64(), 6);
  EXPECT_EQ(record.back().at("seq").to_number<std::size_t>(), total);
}

}  // namespace
