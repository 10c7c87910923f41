// The session record's JSON object: members in the file's order, read back whole, and a bad
// member ending the reading at its own step with the members before it already read.
#include "webexec/shared/session_codec.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

namespace webexec {
namespace {

SessionRecord sampleRecord() {
  SessionRecord record;
  record.hasil = {"mpel=IPA", "stt=1"};
  record.id_sess = "ignored";
  record.id_login = "P0001";
  record.id_pusat = 7;
  record.id_peserta = 42;
  record.ip_addr = "10.0.0.5";
  record.kdata = "kode";
  record.mpel = boost::json::parse(R"([{"id_mpel":"IPA"}])");
  record.nama = "Ani";
  record.rsm_csum = "c";
  record.rsm_idx = "i";
  record.rsm_pair = "p";
  record.rsm_tiket = "t";
  record.rsm_soal = "s";
  record.soal = boost::json::parse(R"({"prefix":{"waktu":60}})");
  record.stt = 120;
  record.tfin = 1700000000123;
  record.tiket = "T-1";
  return record;
}

// The step that the refusal of `stored` names; 0 when it was read without one.
int stepOfFailure(const boost::json::object& stored, SessionRecord& back) {
  try {
    decodeSessionJson(stored, "id", back);
  } catch (const SessionMemberError& error) {
    return error.step();
  }
  return 0;
}

TEST(SessionCodec, WritesTheMembersInTheFileOrderAndReadsThemBack) {
  const std::string text = encodeSessionJson(sampleRecord());
  const boost::json::object stored = boost::json::parse(text).as_object();
  std::vector<std::string> names;
  for (const auto& member : stored) names.emplace_back(member.key());
  EXPECT_EQ(names, (std::vector<std::string>{"hasil", "id_sess", "id_login", "id_pusat", "id_peserta", "ip_addr",
                                             "kdata", "mpel", "nama", "rsm_csum", "rsm_idx", "rsm_pair", "rsm_tiket",
                                             "rsm_soal", "soal", "stt", "tfin", "tiket"}));
  EXPECT_EQ(stored.at("hasil"), "mpel=IPA\r\nstt=1\r\n");
  EXPECT_EQ(stored.at("mpel"), R"([{"id_mpel":"IPA"}])");

  SessionRecord back;
  ASSERT_NO_THROW(decodeSessionJson(stored, "the-cookie-id", back));
  SessionRecord expected = sampleRecord();
  expected.id_sess = "the-cookie-id";  // the id comes from the caller, never from the file
  EXPECT_EQ(back.hasil, expected.hasil);
  EXPECT_EQ(back.id_sess, expected.id_sess);
  EXPECT_EQ(back.id_login, expected.id_login);
  EXPECT_EQ(back.id_pusat, expected.id_pusat);
  EXPECT_EQ(back.id_peserta, expected.id_peserta);
  EXPECT_EQ(back.ip_addr, expected.ip_addr);
  EXPECT_EQ(back.kdata, expected.kdata);
  EXPECT_EQ(back.mpel, expected.mpel);
  EXPECT_EQ(back.nama, expected.nama);
  EXPECT_EQ(back.rsm_csum + back.rsm_idx + back.rsm_pair + back.rsm_tiket + back.rsm_soal, "cipts");
  EXPECT_EQ(back.soal, expected.soal);
  EXPECT_EQ(back.stt, expected.stt);
  EXPECT_EQ(back.tfin, expected.tfin);
  EXPECT_EQ(back.tiket, expected.tiket);
}

// The reading order is hasil, id_login, id_peserta, id_pusat, ip_addr, kdata, mpel, nama, the
// five rsm_ members (rsm_soal before rsm_tiket), soal, stt, tfin, tiket.
TEST(SessionCodec, AMissingMemberEndsTheReadingAtItsStep) {
  const struct {
    const char* missing;
    int step;
    const char* lastRead;  // what is read before the missing member; "" for none
  } cases[] = {
      {"hasil", 70, ""},          {"id_login", 71, "hasil"},     {"id_peserta", 72, "id_login"},
      {"id_pusat", 73, "id_peserta"}, {"ip_addr", 74, "id_pusat"}, {"kdata", 75, "ip_addr"},
      {"mpel", 76, "kdata"},      {"nama", 77, "mpel"},          {"rsm_csum", 78, "nama"},
      {"rsm_tiket", 78, "rsm_soal"}, {"soal", 80, "rsm_tiket"},  {"stt", 90, "soal"},
      {"tfin", 90, "stt"},        {"tiket", 91, "tfin"},
  };
  const boost::json::object full = boost::json::parse(encodeSessionJson(sampleRecord())).as_object();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    boost::json::object stored = full;
    stored.erase(c.missing);
    SessionRecord back;
    EXPECT_EQ(stepOfFailure(stored, back), c.step);
    const std::string lastRead = c.lastRead;
    if (lastRead == "hasil") { EXPECT_EQ(back.hasil.size(), 2u); }
    if (lastRead == "id_login") { EXPECT_EQ(back.id_login, "P0001"); }
    if (lastRead == "id_peserta") { EXPECT_EQ(back.id_peserta, 42); }
    if (lastRead == "id_pusat") { EXPECT_EQ(back.id_sess, "id"); }
    if (lastRead == "rsm_soal") {
      EXPECT_EQ(back.rsm_soal, "s");
      EXPECT_TRUE(back.rsm_tiket.empty());
    }
    if (lastRead == "stt") { EXPECT_EQ(back.stt, 120); }
    if (lastRead == "tfin") { EXPECT_EQ(back.tfin, 1700000000123); }
    if (lastRead.empty()) { EXPECT_TRUE(back.hasil.empty()); }
  }
}

TEST(SessionCodec, AMemberOfTheWrongTypeIsRefused) {
  boost::json::object stored = boost::json::parse(encodeSessionJson(sampleRecord())).as_object();
  stored["nama"] = 5;
  SessionRecord back;
  EXPECT_EQ(stepOfFailure(stored, back), 77);
  EXPECT_EQ(back.kdata, "kode");
}

}  // namespace
}  // namespace webexec
