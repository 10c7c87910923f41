// Every try of a request to the site exam server carries a uid of its own, as the simulator
// records them: the resume proof's retries follow each other without a pause, and the pages of a
// room that resumes at once are served by processes that try within the same milliseconds; a
// proof made for one try must never count for another.
#include "tests/support/exam_site.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace testsupport;

namespace {

class RetryUid : public ExamSite {
 protected:
  // The uids of the recorded C7 tries from `first` on; each must be new.
  std::set<std::string> resumeUids(std::size_t first, std::size_t& count) const {
    std::set<std::string> uids;
    const auto tries = recorded("C7");
    for (std::size_t i = first; i < tries.size(); ++i) uids.insert(std::string(tries[i].at("uid").as_string()));
    count = tries.size() - first;
    return uids;
  }
};

TEST_F(RetryUid, ResumeRetriesCarryFreshUidsAndTheLastTrysProofCounts) {
  for (const char* fault : {"mod=C7&kind=empty&count=2", "mod=C7&kind=status&code=500&count=2"}) {
    SCOPED_TRACE(fault);
    Browser browser(server->port());
    login(browser, "P0002", "XYZ789");
    ASSERT_FALSE(session(browser)->at("rsm_tiket").as_string().empty());
    ASSERT_TRUE(sim->addFault(fault));
    const std::size_t before = recorded("C7").size();
    PageReply resumed = step(browser, "/?mod=resume");
    EXPECT_EQ(session(browser)->at("stt").as_int64(), 120) << "the third try's proof matched its own uid";
    ASSERT_FALSE(resumed.script.empty());
    EXPECT_EQ(resumed.script.back(), "jtwLoginShow(false,function(){jtwKickStart();});");
    std::size_t tries = 0;
    EXPECT_EQ(resumeUids(before, tries).size(), 3u);
    EXPECT_EQ(tries, 3u);
  }
}

TEST_F(RetryUid, ARoomResumingAtOnceSendsNoUidTwice) {
  constexpr int kPages = 12;
  std::vector<std::unique_ptr<Browser>> browsers;
  for (int i = 0; i < kPages; ++i) {
    browsers.push_back(std::make_unique<Browser>(server->port()));
    login(*browsers.back(), "P0002", "XYZ789");
  }
  // Every try fails, so each page's process makes its three tries back to back.
  ASSERT_TRUE(sim->addFault("mod=C7&kind=empty&count=0"));
  const std::size_t before = recorded("C7").size();
  std::vector<std::thread> pages;
  for (auto& browser : browsers) pages.emplace_back([&, page = browser.get()] { step(*page, "/?mod=resume"); });
  for (auto& page : pages) page.join();
  std::size_t tries = 0;
  const std::set<std::string> uids = resumeUids(before, tries);
  EXPECT_EQ(tries, 3u * kPages);
  EXPECT_EQ(uids.size(), tries) << "a uid came twice";
}

}  // namespace
