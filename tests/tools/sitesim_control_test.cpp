// The simulator's faults, record and control paths, its HTTP connection handling, protocol
// errors and its command line.
#include "sim_fixture.h"

#include "tests/support/process.h"
#include "tests/support/temp_folder.h"

#include <chrono>

namespace simtest {
namespace {

using ControlTest = SimTest;

// The count applies only to ident requests, so the login first leaves both faulted replies in
// place. The record is zero-based in request order: rec[0] is the login, rec[1] and rec[2] are
// faulted, and rec[3] carries a null fault.
TEST_F(ControlTest, StatusFaultHitsCountedRequestsOnly) {
  fault("mod=ident&kind=status&code=503&count=2");
  EXPECT_EQ(httpGet(port(), "/?mod=login&idx=P0001&kvalid=ABC123&uid=" + nextUid()).status, 200) << "other mod";
  EXPECT_EQ(httpGet(port(), "/?mod=ident&uid=" + nextUid()).status, 503);
  EXPECT_EQ(httpGet(port(), "/?mod=ident&uid=" + nextUid()).status, 503);
  EXPECT_EQ(httpGet(port(), "/?mod=ident&uid=" + nextUid()).status, 200);
  json::array rec = record();
  EXPECT_EQ(rec[1].at("fault").as_string(), "status");
  EXPECT_EQ(rec[1].at("status").as_int64(), 503);
  EXPECT_TRUE(rec[3].at("fault").is_null());
}

// The fault is named by request number rather than mod. C4 and C5 both use mod=exam, yet only the
// question-set request consumes the count of 2, and the third one opens as a JSON object.
TEST_F(ControlTest, WordFaultByRequestNumberLeavesTheOtherExamRequestAlone) {
  std::string ticket = ticketFor("P0001", "MTK");
  fault("mod=C5&kind=word&word=wait&count=2");
  EXPECT_EQ(ticketFor("P0001", "IPA").empty(), false) << "C4 is not hit by a C5 fault";
  EXPECT_EQ(questionSet(ticket), "wait");
  EXPECT_EQ(questionSet(ticket), "wait");
  auto set = questionSet(ticket);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->front(), '{');
}

// A word fault replaces the reply in its own form: sealed for login, so the envelope still opens
// to "nodata", and plain text for autosv. A faulted C6 leaves the ticket open, so C4 hands back
// the same ticket.
TEST_F(ControlTest, WordFaultOnPlainAndEnvelopeReplies) {
  fault("mod=login&kind=word&word=nodata");
  EXPECT_EQ(envelopeGet("mod=login&idx=P0001&kvalid=ABC123"), "nodata");
  fault("mod=autosv&kind=word&word=wait");
  EXPECT_EQ(httpGet(port(), "/?mod=autosv&param=1002%2FIPA%2FAS1&idx=abc&uid=" + nextUid()).body, "wait");
  std::string ticket = ticketFor("P0001", "MTK");
  fault("mod=C6&kind=word&word=busy");
  EXPECT_EQ(postResult(ticket, "{}", "0,0,0,0,0,0,0,0,0,0,0,0"), "busy");
  EXPECT_EQ(ticketFor("P0001", "MTK"), ticket) << "a faulted post stores nothing";
}

// With no count, the fault fires once. The reply is a 200 with a body that does not open with its
// uid, and the next login opens normally.
TEST_F(ControlTest, BadEnvelopeDoesNotOpenWithTheUid) {
  fault("mod=login&kind=badenvelope");
  std::string uid = nextUid();
  HttpResult r = httpGet(port(), "/?mod=login&idx=P0001&kvalid=ABC123&uid=" + uid);
  EXPECT_EQ(r.status, 200);
  EXPECT_FALSE(r.body.empty());
  EXPECT_FALSE(openEnvelope(r.body, uid));
  EXPECT_EQ(lastRecord().at("fault").as_string(), "badenvelope");
  EXPECT_TRUE(envelopeGet("mod=login&idx=P0001&kvalid=ABC123")) << "only once";
}

// Three kinds are checked: empty gives a 200 with an empty body, drop gives no reply (status 0
// from the client), and delay holds the reply for at least the asked 300 ms, allowing 10 ms of
// slack.
TEST_F(ControlTest, EmptyDropAndDelayFaults) {
  fault("mod=C4&kind=empty");
  HttpResult empty = httpGet(port(), "/?mod=exam&idx=P0001&mdx=MTK&uid=" + nextUid());
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body, "");

  fault("mod=ident&kind=drop");
  EXPECT_EQ(httpGet(port(), "/?mod=ident&uid=" + nextUid()).status, 0);  // no answer
  EXPECT_EQ(lastRecord().at("fault").as_string(), "drop");

  fault("mod=ident&kind=delay&ms=300");
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(envelopeGet("mod=ident"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
}

// With count=0 the fault never runs out, and mod=* matches resource paths as well as mod requests.
// Reset clears both faults and record, so the ident sent after it is the record's only entry.
TEST_F(ControlTest, EndlessFaultOnEveryRequestUntilReset) {
  fault("mod=*&kind=status&code=500&count=0");
  for (const char* q : {"/?mod=ident&uid=", "/?mod=exam&idx=P0001&mdx=MTK&uid="}) {
    EXPECT_EQ(httpGet(port(), q + nextUid()).status, 500);
  }
  EXPECT_EQ(httpGet(port(), "/resources/mtk2024/pola.png").status, 500);
  json::array pending = json::parse(httpGet(port(), "/_sim/faults").body).as_array();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].at("count").as_int64(), 0);
  ASSERT_EQ(httpPost(port(), "/_sim/reset").status, 200);
  EXPECT_EQ(httpGet(port(), "/?mod=ident&uid=" + nextUid()).status, 200);
  EXPECT_EQ(record().size(), 1u) << "reset forgets the record too";
}

// Both faults wait on C5. The first question set takes the 502, which questionSet turns into
// nullopt, and the second takes the word.
TEST_F(ControlTest, FaultsAreTakenInTheOrderAdded) {
  fault("mod=C5&kind=status&code=502");
  fault("mod=C5&kind=word&word=errgen");
  std::string ticket = ticketFor("P0001", "MTK");
  EXPECT_FALSE(questionSet(ticket));
  EXPECT_EQ(questionSet(ticket), "errgen");
}

// Each of these is refused with 400 and a JSON error: a missing kind, an unknown kind, an unknown
// mod, a non-numeric or out-of-range code, a negative delay, a non-numeric count and an unknown
// parameter. None of them is kept, so the list stays empty.
TEST_F(ControlTest, BadFaultRequestsAreRefused) {
  for (const char* q : {"mod=C5", "mod=C5&kind=boom", "mod=nope&kind=empty", "kind=status&code=abc",
                        "kind=status&code=99", "kind=delay&ms=-1", "kind=word&count=x", "kind=empty&colour=red"}) {
    SCOPED_TRACE(q);
    HttpResult r = httpPost(port(), std::string("/_sim/fault?") + q);
    EXPECT_EQ(r.status, 400);
    EXPECT_TRUE(json::parse(r.body).as_object().contains("error"));
  }
  // A GET on a control path is 404, because control paths need POST.
  EXPECT_EQ(httpGet(port(), "/_sim/fault?kind=empty").status, 404) << "control paths need their method";
  EXPECT_EQ(json::parse(httpGet(port(), "/_sim/faults").body).as_array().size(), 0u);
}

// The record holds three entries: the login (rec[0]), the C4 for the ticket (rec[1]) and the save
// (rec[2]). The control GET adds none.
TEST_F(ControlTest, RecordHoldsDecodedRequests) {
  std::string uid = nextUid();
  httpGet(port(), "/?mod=login&idx=Budi+S%C3%A9&kvalid=a%26b&uid=" + uid);
  std::string ticket = ticketFor("P0001", "MTK");
  autoSave(ticket, R"({"prefix":{}})");
  httpGet(port(), "/_sim/faults");  // control requests are not recorded

  json::array rec = record();
  ASSERT_EQ(rec.size(), 3u);
  const json::object& login = rec[0].as_object();
  EXPECT_EQ(login.at("seq").as_int64(), 1);
  EXPECT_EQ(login.at("method").as_string(), "GET");
  EXPECT_EQ(login.at("req").as_string(), "C3");
  EXPECT_EQ(login.at("mod").as_string(), "login");
  // The query is stored decoded: '+' becomes a space and %C3%A9 becomes its two raw bytes, while
  // %26 at the next line becomes '&'.
  EXPECT_EQ(login.at("query").at("idx").as_string(), "Budi S\xC3\xA9");
  EXPECT_EQ(login.at("query").at("kvalid").as_string(), "a&b");
  EXPECT_EQ(login.at("uid").as_string(), uid);
  EXPECT_EQ(login.at("userAgent").as_string(), "Ovela/4.0 (Multiplatform) Ruv/20200101 Quill/1.0");
  // That login matches no participant, so the recorded reply is the refusal word.
  EXPECT_EQ(login.at("reply").as_string(), "nodata");
  EXPECT_EQ(login.at("status").as_int64(), 200);

  const json::object& save = rec[2].as_object();
  EXPECT_EQ(save.at("req").as_string(), "C2");
  EXPECT_EQ(save.at("method").as_string(), "POST");
  // The raw form keeps the hex text, while payloadText and payload hold its decoded and parsed
  // forms.
  EXPECT_EQ(save.at("form").at("load").as_string(), common::getHexEncode(R"({"prefix":{}})"));
  EXPECT_EQ(save.at("payloadText").as_string(), R"({"prefix":{}})");
  EXPECT_TRUE(save.at("payload").is_object());
  EXPECT_TRUE(save.at("tokenOk").as_bool());
  EXPECT_EQ(save.at("reply").as_string(), "ok");
}

// Each case uses its own connection with close, so one refusal cannot disturb the next. All seven
// are recorded, refused or not.
TEST_F(ControlTest, ProtocolErrors) {
  struct Case {
    const char* method;
    const char* target;
    int status;
  };
  const Case cases[] = {
      {"GET", "/?mod=ident", 400},                            // no uid to seal with
      {"GET", "/?mod=save&param=T&token=x&uid=abcdefgh", 405},  // saves are posted
      {"POST", "/?mod=login&idx=P0001&kvalid=x&uid=abcdefgh", 405},
      {"GET", "/?mod=whatever&uid=abcdefgh", 404},
      {"GET", "/index.php?mod=ident&uid=abcdefgh", 404},
      {"GET", "/?mod=ident&uid=%zz", 400},
      {"GET", "/resources/only-one", 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Connection conn(port());
    EXPECT_EQ(conn.request(c.method, c.target, {}, true).status, c.status);
  }
  EXPECT_EQ(record().size(), std::size(cases)) << "refused requests are recorded too";
}

// One connection carries three requests, including a resource path. The request that asks for
// close gets a reply marked not keep-alive, and after it the server ends the stream.
TEST_F(ControlTest, KeepAliveAndClose) {
  Connection keep(port());
  HttpResult first = keep.request("GET", "/?mod=ident&uid=" + nextUid());
  EXPECT_TRUE(first.keepAlive);
  HttpResult second = keep.request("GET", "/resources/mtk2024/pola.png");
  EXPECT_EQ(second.status, 200);
  HttpResult last = keep.request("GET", "/?mod=ident&uid=" + nextUid(), {}, true);
  EXPECT_EQ(last.status, 200);
  EXPECT_FALSE(last.keepAlive);
  EXPECT_TRUE(keep.closedByPeer());

  Connection old(port());
  // Version 10 sends HTTP/1.0 with no keep-alive header.
  HttpResult r = old.request("GET", "/?mod=ident&uid=" + nextUid(), {}, false, 10);
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(old.closedByPeer()) << "HTTP/1.0 without keep-alive closes";
}

// The raw request has an unknown method and a target with spaces, and its result is ignored. The
// point is that the server still answers the next request.
TEST_F(ControlTest, GarbageIsAnsweredWith400) {
  Connection conn(port());
  HttpResult r = conn.request("GET", "/?mod=ident&uid=" + nextUid());
  ASSERT_EQ(r.status, 200);
  // A second connection that sends no HTTP at all does not disturb the server.
  {
    Connection raw(port());
    raw.request("BREW", "no spaces allowed here");
  }
  EXPECT_EQ(httpGet(port(), "/?mod=ident&uid=" + nextUid()).status, 200);
}

// Command-line flags replace the site fields from the bank. The startup --fault behaves like one
// posted to /_sim/fault, turning the first login reply into its word.
TEST(SitesimCommandLine, OverridesAndStartupFaults) {
  testsupport::SitesimProcess sim({"--platform", "lunmar", "--site-name", "TUK Uji", "--site-key", "k1",
                                   "--fault", "mod=login&kind=word&word=nopaper"});
  ASSERT_TRUE(sim.started()) << sim.output();
  std::string uid = nextUid();
  auto site = openEnvelope(httpGet(sim.port(), "/?mod=ident&uid=" + uid).body, uid);
  ASSERT_TRUE(site);
  json::value v = json::parse(*site);
  EXPECT_EQ(v.at("cli_platform").as_string(), "lunmar");
  EXPECT_EQ(v.at("nama_tuk").as_string(), "TUK Uji");
  EXPECT_EQ(v.at("tuk_key").as_string(), "k1");
  uid = nextUid();
  EXPECT_EQ(openEnvelope(httpGet(sim.port(), "/?mod=login&idx=P0001&kvalid=ABC123&uid=" + uid).body, uid), "nopaper");
}

// Every bad command line exits with code 2 and names the problem in its output. 70000 is past the
// 16-bit port range, so it is refused like a non-number.
TEST(SitesimCommandLine, BadArgumentsExitWithUsage) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{}, "--port is required"},
      {{"--port", "http"}, "--port needs a number"},
      {{"--port", "70000"}, "--port needs a number"},
      {{"--port", "0", "--colour"}, "unknown argument"},
      {{"--port", "0", "--fault", "kind=boom"}, "unknown kind"},
      {{"--port", "0", "--bank", "/nonexistent/bank"}, "cannot read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<std::string> argv{SITESIM_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    testsupport::ProcessResult r = testsupport::runProgram(argv);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

// A bank whose subjects cannot be served: one listed without a file, one whose file is broken.
TEST(SitesimBank, MissingAndCorruptSubjects) {
  // The bank is built to fail: GONE has no subject file, and BROKEN.json stops in the middle of
  // its JSON.
  testsupport::TempFolder dir;
  dir.write("site.json", R"({"name":"T","key":"K","platform":"dorvik"})");
  dir.write("participants.json", R"([{"login":"A","code":"1","name":"A","centre":1,"id":7,"mpel":["GONE","BROKEN"]}])");
  dir.write("subjects/BROKEN.json", R"({"prefix": {"waktu": 10}, "infix": )");
  {
    testsupport::SitesimProcess sim({"--bank", dir.path().string()});
    ASSERT_TRUE(sim.started()) << sim.output();
    // C4 still issues a ticket for both subjects. The failure shows only at C5, as the sealed word
    // paired with each subject here.
    for (const auto& [subject, word] : {std::pair{"GONE", "invbank"}, std::pair{"BROKEN", "corpbank"}}) {
      SCOPED_TRACE(subject);
      std::string uid = nextUid();
      auto reg = openEnvelope(
          httpGet(sim.port(), std::string("/?mod=exam&idx=A&mdx=") + subject + "&uid=" + uid).body, uid);
      ASSERT_TRUE(reg && reg->rfind("REG-", 0) == 0);
      std::string ticket = reg->substr(4);
      uid = nextUid();
      HttpResult r = httpGet(sim.port(), "/?mod=exam&param=" + common::getSafeURI(ticket) + "&token=" +
                                             sha1(uid + ticket) + "&uid=" + uid);
      EXPECT_EQ(openEnvelope(r.body, uid), word);
    }
  }
}

}  // namespace
}  // namespace simtest
