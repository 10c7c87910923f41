// Requests C1-C8 against a running sitesim: happy paths, refusal words and what they change.
#include "sim_fixture.h"

#include "common/http.h"
#include "common/site_server.h"
#include "tests/support/files.h"

namespace simtest {
namespace {

// Paths are relative to the bank folder given by SITESIM_BANK, so expectations follow whatever
// that bank holds.
std::string bankFile(const std::string& rel) { return testsupport::readFile(std::string(SITESIM_BANK) + "/" + rel); }

std::string siteKey() { return std::string(json::parse(bankFile("site.json")).at("key").as_string()); }

using ProtocolTest = SimTest;

// Any other key fails to open, even one that starts with the uid.
TEST_F(ProtocolTest, IdentRepliesSiteConfigurationSealedUnderTheUid) {
  std::string uid = nextUid();
  HttpResult r = httpGet(port(), "/?mod=ident&uid=" + uid);
  ASSERT_EQ(r.status, 200);
  EXPECT_FALSE(openEnvelope(r.body, uid + "x")) << "opens only with its own uid";
  auto text = openEnvelope(r.body, uid);
  ASSERT_TRUE(text);
  json::object site = json::parse(*text).as_object();
  EXPECT_EQ(site.at("nama_tuk").as_string(), "TUK SMA Negeri 1 Contoh & Mitra");
  EXPECT_EQ(site.at("tuk_key").as_string(), siteKey());
  EXPECT_EQ(site.at("cli_platform").as_string(), "dorvik");
}

// The cases are a wrong code, an unknown login, a login differing only in case (so matching is
// case-sensitive), and two participants whose own state gives other words.
TEST_F(ProtocolTest, LoginRefusalWords) {
  struct Case {
    const char* login;
    const char* code;
    const char* word;
  };
  const Case cases[] = {
      {"P0001", "WRONG", "nodata"},
      {"NOBODY", "ABC123", "nodata"},
      {"p0001", "ABC123", "nodata"},
      {"P0003", "UNF001", "unfin"},
      {"P0004", "NOP001", "nopaper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.login);
    auto text = envelopeGet(std::string("mod=login&idx=") + c.login + "&kvalid=" + c.code);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, c.word);
  }
}

// mpel is JSON text inside the JSON object and is parsed a second time. A participant with no
// saved exam gets no autosave member.
TEST_F(ProtocolTest, LoginRepliesParticipantWithSubjectListAsJsonText) {
  json::object p = loginAs("P0001", "ABC123");
  EXPECT_EQ(p.at("id_login").as_string(), "P0001");
  EXPECT_EQ(p.at("nama").as_string(), "Budi Santoso");
  EXPECT_EQ(p.at("id_peserta").as_int64(), 1001);
  EXPECT_EQ(p.at("id_pusat").as_int64(), 12);
  EXPECT_TRUE(p.contains("stt_ujian"));
  EXPECT_FALSE(p.contains("autosave"));
  json::array mpel = json::parse(p.at("mpel").as_string()).as_array();
  ASSERT_EQ(mpel.size(), 3u);
  EXPECT_EQ(mpel[0].at("id_mpel").as_string(), "MTK");
  EXPECT_EQ(mpel[0].at("nama_mpel").as_string(), "Matematika");
  EXPECT_EQ(mpel[1].at("nama_mpel").as_string(), "Ilmu Pengetahuan Alam");
  EXPECT_EQ(mpel[0].at("sudah").as_int64(), 0);
}

// The seeded autosave comes back in question/option form: option x2 of q1 carries hit 1, and the
// options not chosen carry 0.
TEST_F(ProtocolTest, LoginOffersSeededAutosaveWithTicketAndMarks) {
  json::object p = loginAs("P0002", "XYZ789");
  ASSERT_TRUE(p.contains("autosave"));
  json::value saved = json::parse(p.at("autosave").as_string());
  EXPECT_EQ(saved.at("prefix").at("tiket").as_string(), "1002/IPA/AS1");
  EXPECT_EQ(saved.at("prefix").at("waktu").as_int64(), 1500);
  EXPECT_EQ(saved.at("prefix").at("hop").as_int64(), 3);
  const json::value& q1 = saved.at("infix").at("q1");
  EXPECT_EQ(q1.at("x2").at("hit").as_int64(), 1);
  EXPECT_EQ(q1.at("x1").at("hit").as_int64(), 0);
  EXPECT_EQ(saved.at("infix").at("q2").at("x1").at("hit").as_int64(), 0);
}

// The ticket contains '/', so every later request carries it URL-encoded. While it is open, C4
// returns the same ticket for the same subject; another subject gets its own.
TEST_F(ProtocolTest, ExamTicketThenQuestionSetCarryingIt) {
  std::string ticket = ticketFor("P0001", "MTK");
  ASSERT_FALSE(ticket.empty());
  EXPECT_NE(ticket.find('/'), std::string::npos) << "tickets need URL encoding";
  EXPECT_EQ(ticketFor("P0001", "MTK"), ticket) << "an open ticket is reused";
  EXPECT_NE(ticketFor("P0001", "IPA"), ticket);

  auto text = questionSet(ticket);
  ASSERT_TRUE(text);
  json::object set = json::parse(*text).as_object();
  const json::object& prefix = set.at("prefix").as_object();
  EXPECT_EQ(prefix.at("tiket").as_string(), ticket);
  for (const char* head : {"waktu", "fin", "hop", "stt", "j_ujian", "nama_mpel", "bankdir"}) {
    EXPECT_TRUE(prefix.contains(head)) << head;
  }
  // The bank covers every result row and both kinds of question.
  std::set<std::int64_t> rows;
  bool essay = false;
  for (const auto& [key, q] : set.at("infix").as_object()) {
    const json::object& opt = q.at("opt").as_object();
    if (opt.at("sdx").as_int64() == 0) rows.insert(opt.at("jenis").as_int64());
    else essay = true;
    EXPECT_TRUE(q.as_object().contains("x0")) << key;
    EXPECT_TRUE(q.at("x1").at("teks").as_object().contains("hash")) << key;
  }
  EXPECT_EQ(rows, (std::set<std::int64_t>{1, 2, 3, 4}));
  EXPECT_TRUE(essay);
}

// A C5 token is sha1(uid + ticket). Joining in the order ticket + uid is refused, and the record
// then shows the token the server expected.
TEST_F(ProtocolTest, ExamRefusals) {
  EXPECT_EQ(envelopeGet("mod=exam&idx=NOBODY&mdx=MTK"), "nodata");
  EXPECT_EQ(envelopeGet("mod=exam&idx=P0003&mdx=IPA"), "noaccess") << "subject not on the participant's list";
  EXPECT_EQ(questionSet("9999/MTK/1"), "noaccess") << "ticket never issued";
  std::string ticket = ticketFor("P0001", "MTK");
  std::string uid = nextUid();
  HttpResult r = httpGet(port(), "/?mod=exam&param=" + common::getSafeURI(ticket) + "&token=" + sha1(ticket + uid) +
                                     "&uid=" + uid);
  EXPECT_EQ(openEnvelope(r.body, uid), "noaccess") << "token joined in the wrong order";
  json::object rec = lastRecord();
  EXPECT_EQ(rec.at("req").as_string(), "C5");
  EXPECT_FALSE(rec.at("tokenOk").as_bool());
  EXPECT_EQ(rec.at("tokenExpected").as_string(), sha1(uid + ticket));
}

// The id-form payload of a finished MTK exam: q1 right, q2 wrong, q3 answered, q4 not,
// q5 an essay, q6 right (rows 1, 2, 3, 4, -, 2).
const char* kMtkPayload =
    R"({ "prefix" : { "stt" : 1, "fin" : 1, "hop" : 3, "waktu" : 120 }, "1" : { "hit" : 1 }, "2" : { "hit" : 3 }, )"
    R"("3" : { "hit" : 2 }, "4" : { "hit" : 0 }, "5" : { "hit" : 0 }, "6" : { "hit" : 1 } })";
// The server recomputes these counts from kMtkPayload as resExpected, and a post is marked resOk
// only when res matches them character for character.
const char* kMtkCounts = "1,1,0,2,1,0,1,1,0,1,0,0";

// A good result post is recorded with token, ticket and counts all verified. It marks the subject
// done (sudah 1) and closes the ticket, so the next C4 issues a fresh one.
TEST_F(ProtocolTest, ResultPostIsCheckedAndClosesTheSubject) {
  std::string ticket = ticketFor("P0001", "MTK");
  EXPECT_EQ(postResult(ticket, kMtkPayload, kMtkCounts), "ok");
  json::object rec = lastRecord();
  EXPECT_EQ(rec.at("req").as_string(), "C6");
  EXPECT_TRUE(rec.at("tokenOk").as_bool());
  EXPECT_TRUE(rec.at("ticketKnown").as_bool());
  EXPECT_EQ(rec.at("payloadText").as_string(), kMtkPayload);
  EXPECT_EQ(rec.at("payload").at("6").at("hit").as_int64(), 1);
  EXPECT_EQ(rec.at("query").at("param").as_string(), ticket) << "decoded from its URL form";
  EXPECT_EQ(rec.at("res").as_string(), kMtkCounts);
  EXPECT_EQ(rec.at("resExpected").as_string(), kMtkCounts);
  EXPECT_TRUE(rec.at("resOk").as_bool());

  json::array mpel = json::parse(loginAs("P0001", "ABC123").at("mpel").as_string()).as_array();
  EXPECT_EQ(mpel[0].at("sudah").as_int64(), 1);
  EXPECT_NE(ticketFor("P0001", "MTK"), ticket) << "a new exam gets a new ticket";
}

// The refusals are a token that leaves out res, a ticket never issued, and a payload that does not
// parse.
TEST_F(ProtocolTest, ResultPostRefusals) {
  std::string ticket = ticketFor("P0001", "MTK");
  EXPECT_EQ(postResult(ticket, kMtkPayload, kMtkCounts, 12, false), "invtoken");
  EXPECT_FALSE(lastRecord().at("tokenOk").as_bool());
  EXPECT_EQ(postResult("9999/MTK/1", kMtkPayload, kMtkCounts), "invticket");
  EXPECT_EQ(postResult(ticket, "not json", kMtkCounts), "invload");

  // Wrong counts are taken, as a real server cannot tell, but the record shows the mismatch.
  EXPECT_EQ(postResult(ticket, kMtkPayload, "1,0,0,2,1,0,1,1,0,1,0,0"), "ok");
  json::object rec = lastRecord();
  EXPECT_FALSE(rec.at("resOk").as_bool());
  EXPECT_EQ(rec.at("resExpected").as_string(), kMtkCounts);
}

// "ZZ1" is not hex, so the payload decodes to nothing and is recorded as null. The token was built
// as sha1(uid + ticket), which is the form over an empty payload, so it still matches.
TEST_F(ProtocolTest, SaveWithBadHexIsRefusedAndRecorded) {
  std::string ticket = ticketFor("P0001", "MTK");
  std::string uid = nextUid();
  HttpResult r = httpPost(port(), "/?mod=save&param=" + common::getSafeURI(ticket) + "&token=" + sha1(uid + ticket) +
                                      "&uid=" + uid,
                          "load=ZZ1");
  EXPECT_EQ(r.body, "invload");
  json::object rec = lastRecord();
  EXPECT_EQ(rec.at("req").as_string(), "C2");
  EXPECT_TRUE(rec.at("payload").is_null());
  EXPECT_TRUE(rec.at("tokenOk").as_bool()) << "the token over an empty payload still matches";
}

// In key form, "1": {"hit": 2} becomes q1.x2 with hit 1, and an answer of 0 leaves q2's options at
// hit 0. The bad-token save is refused and stores nothing, so the good one is what the login
// offers.
TEST_F(ProtocolTest, AutoSaveIsOfferedAtTheNextLoginAndProvesResume) {
  std::string ticket = ticketFor("P0001", "BIN");
  // Key form: the number in the chosen option's key.
  std::string payload =
      R"({ "prefix" : { "stt" : 0, "fin" : 0, "hop" : 2, "waktu" : 777 }, "1" : { "hit" : 2 }, "2" : { "hit" : 0 }, )"
      R"("3" : { "hit" : 3 }, "4" : { "hit" : 0 }, "5" : { "hit" : 0 } })";
  EXPECT_EQ(autoSave(ticket, payload, false), "invtoken");
  EXPECT_EQ(autoSave(ticket, payload), "ok");
  EXPECT_TRUE(lastRecord().at("tokenOk").as_bool());

  json::object p = loginAs("P0001", "ABC123");
  ASSERT_TRUE(p.contains("autosave"));
  json::value saved = json::parse(p.at("autosave").as_string());
  EXPECT_EQ(saved.at("prefix").at("tiket").as_string(), ticket);
  EXPECT_EQ(saved.at("prefix").at("waktu").as_int64(), 777);
  EXPECT_EQ(saved.at("infix").at("q1").at("x2").at("hit").as_int64(), 1);
  EXPECT_EQ(saved.at("infix").at("q3").at("x3").at("hit").as_int64(), 1);
  EXPECT_EQ(saved.at("infix").at("q2").at("x1").at("hit").as_int64(), 0);

  // The resume proof for that ticket, as the exam-delivery program checks it.
  std::string idx = common::getHash(common::kMd5, "some-guid", false);
  std::string uid = nextUid();
  HttpResult r = httpGet(port(), "/?mod=autosv&param=" + common::getSafeURI(ticket) + "&idx=" + idx + "&uid=" + uid);
  ASSERT_EQ(r.status, 200);
  std::string key = siteKey();
  std::string csum = sha1(ticket + idx + key);
  // The proof is chained: csum = sha1(ticket + idx + key), pair = sha256(csum + key), and the
  // reply is sha1(pair + uid).
  std::string pair = common::getHash(common::kSha256, csum + key, false);
  EXPECT_EQ(r.body, sha1(pair + uid)) << "plain text, not an envelope";

  // The final result ends the auto-saved exam.
  EXPECT_EQ(postResult(ticket, payload, "1,1,0,1,0,0,1,1,0,1,0,0"), "ok");
  EXPECT_TRUE(lastRecord().at("resOk").as_bool());
  // Once the result is posted, the next login no longer offers an autosave.
  EXPECT_FALSE(loginAs("P0001", "ABC123").contains("autosave"));
}

// The seeded ticket works for the proof without any save in this test. An unknown ticket gets
// "nodata" as plain text.
TEST_F(ProtocolTest, ResumeProofOfTheSeededAutosaveAndUnknownTicket) {
  std::string ticket = "1002/IPA/AS1";
  std::string idx = "0123456789abcdef0123456789abcdef";
  std::string uid = nextUid();
  HttpResult r = httpGet(port(), "/?mod=autosv&param=" + common::getSafeURI(ticket) + "&idx=" + idx + "&uid=" + uid);
  std::string key = siteKey();
  EXPECT_EQ(r.body, sha1(common::getHash(common::kSha256, sha1(ticket + idx + key) + key, false) + uid));
  EXPECT_EQ(httpGet(port(), "/?mod=autosv&param=1002%2FIPA%2FX&idx=" + idx + "&uid=" + nextUid()).body, "nodata");
}

TEST_F(ProtocolTest, MediaInBothUrlForms) {
  const std::string png = bankFile("media/mtk2024/pola.png");
  const std::string wav = bankFile("media/ipa2024/suara.wav");
  // These check the well-known file signatures ("PNG" at byte 1, "WAVE" at byte 8), so the
  // comparisons below run on real media.
  ASSERT_EQ(png.substr(1, 3), "PNG");
  ASSERT_EQ(wav.substr(8, 4), "WAVE");
  HttpResult a = httpGet(port(), "/?mod=resource&fdx=mtk2024&mdx=pola.png");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, png);
  HttpResult b = httpGet(port(), "/resources/ipa2024/suara.wav");
  EXPECT_EQ(b.status, 200);
  EXPECT_EQ(b.body, wav);
  EXPECT_EQ(lastRecord().at("req").as_string(), "C8");
  EXPECT_EQ(lastRecord().at("replyBytes").to_number<std::size_t>(), wav.size());

  // Parent-folder steps (plain or encoded), hidden files, nested paths and an empty folder are all
  // answered with 404, never with a bank file.
  for (const char* target : {"/?mod=resource&fdx=mtk2024&mdx=none.png", "/?mod=resource&fdx=..&mdx=site.json",
                             "/?mod=resource&fdx=mtk2024&mdx=..%2F..%2Fsite.json", "/resources/../site.json",
                             "/resources/mtk2024/.hidden", "/resources/a/b/c.png", "/?mod=resource&fdx=&mdx=pola.png"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(httpGet(port(), target).status, 404);
  }
}

// Only object members of object members count, and only those with a "file" field. Across MTK and
// IPA at least three must be found, so the walk cannot pass by finding none.
TEST_F(ProtocolTest, QuestionSetMediaReferencesExistInTheBank) {
  // Every content member that names a file can be fetched from the set's bank folder.
  int found = 0;
  for (const char* subject : {"MTK", "IPA"}) {
    auto text = questionSet(ticketFor("P0001", subject));
    ASSERT_TRUE(text);
    json::value set = json::parse(*text);
    std::string folder(set.at("prefix").at("bankdir").as_string());
    for (const auto& [qkey, q] : set.at("infix").as_object()) {
      for (const auto& [mkey, member] : q.as_object()) {
        if (!member.is_object()) continue;
        for (const auto& [ckey, content] : member.as_object()) {
          if (!content.is_object() || !content.as_object().contains("file")) continue;
          std::string name(content.at("file").as_string());
          SCOPED_TRACE(folder + "/" + name);
          EXPECT_EQ(httpGet(port(), "/?mod=resource&fdx=" + folder + "&mdx=" + name).status, 200);
          ++found;
        }
      }
    }
  }
  EXPECT_GE(found, 3);
}

TEST_F(ProtocolTest, TheSystemsOwnClientHelpersTalkToIt) {
  const std::string server = "127.0.0.1:" + std::to_string(port());
  std::string uid = nextUid();
  std::string reply;
  // Each helper takes a reply size limit, and these calls send the system's own User-Agent, which
  // the record then shows.
  ASSERT_TRUE(common::doSrvGet(server, "?mod=ident&uid=" + uid, common::kSmallReplyLimit, reply));
  EXPECT_TRUE(openEnvelope(reply, uid));
  EXPECT_EQ(lastRecord().at("userAgent").as_string(), common::kUserAgent);

  std::string ticket = ticketFor("P0001", "IPA");
  std::string payload = R"({ "prefix" : { "stt" : 0, "fin" : 0, "hop" : 1, "waktu" : 60 }, "1" : { "hit" : 2 } })";
  uid = nextUid();
  ASSERT_TRUE(common::doSrvPost(server, "?mod=save&param=" + common::getSafeURI(ticket) + "&token=" + sha1(uid + ticket + payload) +
                                    "&uid=" + uid,
                                "load=" + common::getHexEncode(payload), common::kUploadReplyLimit, reply));
  EXPECT_EQ(reply, "ok");

  std::string bytes;
  ASSERT_TRUE(common::doSrvGet2("http://127.0.0.1:" + std::to_string(port()) + "/resources/mtk2024/pola.png",
                                common::kMediaReplyLimit, bytes));
  EXPECT_EQ(bytes, bankFile("media/mtk2024/pola.png"));
}

// The system's site-server client, one function per request, against the simulator.
TEST_F(ProtocolTest, TheSiteServerClientMakesEachRequest) {
  const std::string server = "127.0.0.1:" + std::to_string(port());
  // This client wraps each request and opens the envelope itself, so the test only sees parsed or
  // opened results.
  std::optional<json::value> site = common::requestIdent(server);
  ASSERT_TRUE(site);
  EXPECT_TRUE(site->as_object().contains("nama_tuk"));

  common::EnvelopedReply login = common::requestLogin(server, "P0001", "ABC123");
  ASSERT_EQ(login.state, common::EnvelopeState::Opened);
  EXPECT_EQ(json::parse(login.text).at("id_login").as_string(), "P0001");
  // A refusal word still arrives in text, not as a failure of the call.
  EXPECT_EQ(common::requestLogin(server, "P0001", "WRONG").text, "nodata");

  std::optional<std::string> ticket = common::requestTicket(server, "P0001", "IPA");
  ASSERT_TRUE(ticket);
  std::optional<std::string> soal = common::requestQuestionSet(server, *ticket);
  ASSERT_TRUE(soal);
  EXPECT_EQ(json::parse(*soal).at("prefix").at("tiket").as_string(), *ticket);

  const std::string payload = R"({ "prefix" : { "stt" : 0, "fin" : 0, "hop" : 1, "waktu" : 60 }, "1" : { "hit" : 2 } })";
  common::AutosaveOutcome autosave = common::postAutosave(server, *ticket, payload);
  EXPECT_TRUE(autosave.saved);
  EXPECT_TRUE(autosave.reached);
  EXPECT_TRUE(common::postResult(server, 1002, *ticket, payload, "1,1,0,1,0,0,1,1,0,1,0,0"));

  const std::string resumeTicket = "1002/IPA/AS1";
  const std::string idx = "0123456789abcdef0123456789abcdef";
  // The proof carries the uid the client chose, so the expected value can be recomputed here with
  // the same sha1/sha256 chain.
  common::AutosaveProof proof = common::requestAutosaveProof(server, resumeTicket, idx);
  const std::string key = siteKey();
  EXPECT_EQ(proof.reply, sha1(common::getHash(common::kSha256, sha1(resumeTicket + idx + key) + key, false) + proof.uid));

  // Both platform names must give the same bytes as the bank file.
  for (const char* platform : {"web", "lunmar"}) {
    SCOPED_TRACE(platform);
    std::string bytes;
    ASSERT_TRUE(common::requestMedia(server, platform, "mtk2024", "pola.png", bytes));
    EXPECT_EQ(bytes, bankFile("media/mtk2024/pola.png"));
  }
}

}  // namespace
}  // namespace simtest
