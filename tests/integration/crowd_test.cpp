// Fifty participants taking a whole exam at once through lighttpd: every result arrives once,
// with the counts that the participant's answers give.
#include "tests/support/exam_site.h"
#include "tests/support/participant.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace testsupport;

namespace {

// One number ties the test together: the threads started, the participants makeCrowdBank makes,
// and the C6 posts and distinct tickets counted at the end.
constexpr int kParticipants = 50;

class Crowd : public ExamSite {
 protected:
  std::vector<std::string> sitesimArgs() const override { return {"--bank", bank}; }
  // bankFolder is declared before bank, so it is built first and its path exists when bank's
  // initializer calls makeCrowdBank.
  TempFolder bankFolder;
  std::string bank = makeCrowdBank(bankFolder.path(), kParticipants);
};

}  // namespace

TEST_F(Crowd, FiftyParticipantsAtOnceEachGetTheirResultPostedOnce) {
  std::vector<ParticipantRun> runs(kParticipants);
  std::vector<std::thread> threads;
  for (int i = 0; i < kParticipants; ++i) {
    // Each thread writes only its own slot runs[i], so no lock is needed. i is captured by value
    // because the loop changes it. Participant 7, for example, logs in as P1007 with code C1007.
    threads.emplace_back([&, i] {
      runs[i] = runWholeExam(server->port(), "P" + std::to_string(1000 + i), "C" + std::to_string(1000 + i), "MTK", 5);
    });
  }
  // Every thread is joined before any run is read.
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < kParticipants; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(runs[i].failed, 0) << runs[i].error;
    EXPECT_TRUE(runs[i].finished) << runs[i].error;
  }
  std::set<std::string> tickets;
  int posts = 0;
  // A ticket posted twice adds to posts but not to the set. So the pair of counts below tells 50
  // distinct results from 50 posts with a duplicate.
  for (const auto& post : recorded("C6")) {
    ++posts;
    tickets.insert(std::string(post.at("query").at("param").as_string()));
    EXPECT_TRUE(post.at("tokenOk").as_bool());
    EXPECT_TRUE(post.at("resOk").as_bool()) << post.at("res").as_string() << " expected "
                                            << post.at("resExpected").as_string();
  }
  EXPECT_EQ(posts, kParticipants);
  EXPECT_EQ(tickets.size(), static_cast<std::size_t>(kParticipants)) << "one result per participant";
}
