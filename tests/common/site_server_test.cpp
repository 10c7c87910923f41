// The site-server client's tries, against a canned server: how many requests each makes, what
// ends them, and what a failed try gives back. (Each request's words against the simulator are
// in the simulator's protocol test.)
#include "common/site_server.h"
#include "common/http_abort.h"
#include "test_http_server.h"
#include "tests/support/log_capture.h"

#include <chrono>
#include <functional>
#include <thread>

namespace common {
namespace {

using testing::TestHttpServer;

std::string reply(const std::string& status, const std::string& body) {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
         body;
}
const std::string kOk = reply("200 OK", "ok");
const std::string kRefused = reply("200 OK", "no");
const std::string kFailed = reply("500 Internal Server Error", "");
const std::string kEmpty = reply("200 OK", "");

class SiteServerTest : public testsupport::LogCapture {};

TEST_F(SiteServerTest, PostsAreTriedUntilOk) {
  const struct {
    const char* name;
    std::vector<std::string> replies;
    bool saved;
    bool reached;
  } cases[] = {
      {"ok at once", {kOk}, true, true},
      {"ok at the third", {kFailed, kRefused, kOk}, true, true},
      {"refused three times", {kRefused, kRefused, kRefused}, false, true},
      {"failed last", {kRefused, kRefused, kFailed}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      TestHttpServer server(c.replies);
      std::vector<std::chrono::milliseconds> pauses;
      const AutosaveOutcome outcome =
          postAutosave(server.hostPort(), "1/A B", "{}", [&pauses](std::chrono::milliseconds time) { pauses.push_back(time); });
      EXPECT_EQ(outcome.saved, c.saved);
      EXPECT_EQ(outcome.reached, c.reached);
      EXPECT_EQ(outcome.reply, c.saved ? "ok" : c.reached ? "no" : "");
      // A pause of 100 ms after every try that did not end it, the last one too.
      EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(c.replies.size() - (c.saved ? 1 : 0),
                                                               std::chrono::milliseconds(100)));
      const std::vector<std::string> requests = server.requests();
      ASSERT_EQ(requests.size(), c.replies.size());
      EXPECT_EQ(requests[0].rfind("POST /?mod=save&param=1%2FA+B&token=", 0), 0u) << requests[0];
      EXPECT_EQ(requests[0].substr(requests[0].size() - 9), "load=7B7D");
    }
    TestHttpServer server(c.replies);
    EXPECT_EQ(postResult(server.hostPort(), 7, "T", "{}", "1,0,0"), c.saved);
    EXPECT_EQ(server.requests().size(), c.replies.size());
  }
}

// A thread that may be stopped (the console's tick) is bound to an abort. Raised while the upload
// pauses after a refused try: the pause ends at once, no further try goes out, and the upload
// counts as not having reached the server, so its session is kept for a later run.
TEST_F(SiteServerTest, AnAbortEndsThePauseAndTheTriesOfAnUpload) {
  TestHttpServer server({kRefused, kRefused, kRefused});
  HttpAbort abort;
  AutosaveOutcome outcome;
  std::chrono::steady_clock::duration pausedFor{};
  std::thread uploader([&] {
    const HttpAbort::Binding bound(abort);
    outcome = postAutosave(server.hostPort(), "T", "{}", [&pausedFor](std::chrono::milliseconds) {
      const auto start = std::chrono::steady_clock::now();
      sleepPause(std::chrono::seconds(30));
      pausedFor = std::chrono::steady_clock::now() - start;
    });
  });
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (server.requests().empty() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  abort.abort();
  uploader.join();
  EXPECT_LT(pausedFor, std::chrono::seconds(5));
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_FALSE(outcome.saved);
  EXPECT_FALSE(outcome.reached);
  EXPECT_EQ(outcome.reply, "");
}

TEST_F(SiteServerTest, TheResumeProofIsAskedAgainOnlyWhileNothingCame) {
  const struct {
    const char* name;
    std::vector<std::string> replies;
    std::string proof;
  } cases[] = {
      {"at once", {reply("200 OK", "abc")}, "abc"},
      {"after a failure and an empty reply", {kFailed, kEmpty, reply("200 OK", "wait")}, "wait"},
      {"never", {kFailed, kEmpty, kFailed}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer server(c.replies);
    const AutosaveProof proof = requestAutosaveProof(server.hostPort(), "T/1", "idx");
    EXPECT_EQ(proof.reply, c.proof);
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), c.replies.size());
    // The uid given back is the one of the last try, which the proof is checked with.
    EXPECT_NE(requests.back().find("&uid=" + proof.uid + " HTTP/1.1"), std::string::npos) << requests.back();
  }
}

TEST_F(SiteServerTest, EnvelopedRepliesThatDoNotOpen) {
  {
    TestHttpServer server({kFailed});
    EXPECT_EQ(requestLogin(server.hostPort(), "P1", "k").state, EnvelopeState::NoReply);
  }
  {
    TestHttpServer server({kEmpty});
    EXPECT_EQ(requestLogin(server.hostPort(), "P1", "k").state, EnvelopeState::NoReply);
  }
  {
    TestHttpServer server({reply("200 OK", "nodata")});  // a plain word, not sealed with the uid
    EXPECT_EQ(requestLogin(server.hostPort(), "P1", "k").state, EnvelopeState::Sealed);
    EXPECT_EQ(server.requests().size(), 1u);
  }
  // Ticket, question set and site configuration are asked three times.
  const std::vector<std::string> threeFailures = {kFailed, reply("200 OK", "REG-T"), kEmpty};
  {
    TestHttpServer server(threeFailures);
    EXPECT_EQ(requestTicket(server.hostPort(), "P1", "IPA"), std::nullopt);
    EXPECT_EQ(server.requests().size(), 3u);
  }
  {
    TestHttpServer server(threeFailures);
    EXPECT_EQ(requestQuestionSet(server.hostPort(), "T"), std::nullopt);
    EXPECT_EQ(server.requests().size(), 3u);
  }
  {
    TestHttpServer server(threeFailures);
    EXPECT_EQ(requestIdent(server.hostPort()), std::nullopt);
    EXPECT_EQ(server.requests().size(), 3u);
  }
}

// Every request refuses a reply longer than its limit as a failed try (a 300 MB reply to an
// auto-save once took the console's memory with it). Only the head is sent: the announced length
// alone must end the try.
TEST_F(SiteServerTest, EveryRequestTakesAReplyOnlyUpToItsLimit) {
  const auto announcing = [](std::size_t size) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\nConnection: close\r\n\r\n";
  };
  using Call = std::function<bool(const std::string&)>;
  const struct {
    const char* name;
    std::size_t limit;
    std::size_t tries;
    Call call;
  } cases[] = {
      {"C1 ident", kSmallReplyLimit, 3, [](const std::string& s) { return requestIdent(s).has_value(); }},
      {"C2 auto-save", kUploadReplyLimit, 3,
       [](const std::string& s) { return postAutosave(s, "T", "{}", [](std::chrono::milliseconds) {}).reached; }},
      {"C3 login", kSmallReplyLimit, 1,
       [](const std::string& s) { return requestLogin(s, "P1", "k").state != EnvelopeState::NoReply; }},
      {"C4 ticket", kSmallReplyLimit, 3, [](const std::string& s) { return requestTicket(s, "P1", "IPA").has_value(); }},
      {"C5 question set", kQuestionSetReplyLimit, 3,
       [](const std::string& s) { return requestQuestionSet(s, "T").has_value(); }},
      {"C6 result", kUploadReplyLimit, 1,
       [](const std::string& s) {
         std::string reply;
         return postResultTry(s, 7, "T", "{}", "1,0,0", reply);
       }},
      {"C7 resume proof", kSmallReplyLimit, 3,
       [](const std::string& s) { return !requestAutosaveProof(s, "T", "R").reply.empty(); }},
      {"C8 media", kMediaReplyLimit, 1,
       [](const std::string& s) {
         std::string bytes;
         return requestMedia(s, "lunmar", "bank", "a.png", bytes);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearLines();
    TestHttpServer server(std::vector<std::string>(c.tries, announcing(c.limit + 1)));
    EXPECT_FALSE(c.call(server.hostPort()));
    EXPECT_EQ(server.requests().size(), c.tries);
    ASSERT_FALSE(lines().empty());
    EXPECT_NE(lines().back().find("body limit exceeded"), std::string::npos) << lines().back();
  }
}

TEST(SiteServerMediaUrl, TwoFormsChosenByThePlatformWord) {
  struct Case {
    const char* platform;
    const char* bankdir;
    const char* name;
    const char* url;
  };
  const Case cases[] = {
      {"dorvik", "mtk2024", "pola.png", "http://10.1.1.1:8416/?mod=resource&fdx=mtk2024&mdx=pola.png"},
      {"", "bank dir", "gambar 1&2.png", "http://10.1.1.1:8416/?mod=resource&fdx=bank+dir&mdx=gambar+1%262.png"},
      {"Lunmar", "mtk2024", "pola.png", "http://10.1.1.1:8416/?mod=resource&fdx=mtk2024&mdx=pola.png"},
      {"lunmar ", "mtk2024", "pola.png", "http://10.1.1.1:8416/?mod=resource&fdx=mtk2024&mdx=pola.png"},
      {"lunmar", "mtk2024", "pola.png", "http://10.1.1.1:8416/resources/mtk2024/pola.png"},
      {"lunmar", "bank dir", "gambar 1&2.png", "http://10.1.1.1:8416/resources/bank dir/gambar 1&2.png"},
      {"lunmar", "", "pola.png", "http://10.1.1.1:8416/resources//pola.png"},
      // A name can neither add a query nor hide an escaped separator in the path.
      {"lunmar", "mtk2024", "a?mod=login#x", "http://10.1.1.1:8416/resources/mtk2024/a%3Fmod=login%23x"},
      {"lunmar", "mtk2024", "..%2F..%2Fx", "http://10.1.1.1:8416/resources/mtk2024/..%252F..%252Fx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + " " + c.name);
    EXPECT_EQ(mediaUrl("10.1.1.1:8416", c.platform, c.bankdir, c.name), c.url);
  }
}

}  // namespace
}  // namespace common
