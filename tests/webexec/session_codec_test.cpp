// The session record's JSON object: members in the file's order, read back whole, and a bad
// member ending the reading at its own step with the members before it already read.
#include "webexec/shared/session_codec.h"

#include "common/encode.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <climits>
#include <memory>
#include <tuple>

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
  EXPECT_EQ(back.mpel.get(), expected.mpel.get());
  EXPECT_EQ(back.nama, expected.nama);
  EXPECT_EQ(back.rsm_csum + back.rsm_idx + back.rsm_pair + back.rsm_tiket + back.rsm_soal, "cipts");
  EXPECT_EQ(back.soal.get(), expected.soal.get());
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

// The file's text as a JSON serializer writes the record's members into one object, in order.
std::string referenceEncoding(const SessionRecord& record) {
  boost::json::object object;
  object["hasil"] = joinLines(record.hasil);
  object["id_sess"] = record.id_sess;
  object["id_login"] = record.id_login;
  object["id_pusat"] = record.id_pusat;
  object["id_peserta"] = record.id_peserta;
  object["ip_addr"] = record.ip_addr;
  object["kdata"] = record.kdata;
  object["mpel"] = record.mpel.get() ? boost::json::serialize(*record.mpel.get()) : "";
  object["nama"] = record.nama;
  object["rsm_csum"] = record.rsm_csum;
  object["rsm_idx"] = record.rsm_idx;
  object["rsm_pair"] = record.rsm_pair;
  object["rsm_tiket"] = record.rsm_tiket;
  object["rsm_soal"] = record.rsm_soal;
  object["soal"] = record.soal.get() ? boost::json::serialize(*record.soal.get()) : "";
  object["stt"] = record.stt;
  object["tfin"] = record.tfin;
  object["tiket"] = record.tiket;
  return boost::json::serialize(object);
}

// Records whose texts need every kind of escape, or none, and empty documents.
std::vector<SessionRecord> variedRecords() {
  std::vector<SessionRecord> records;
  records.push_back(sampleRecord());
  records.back().id_sess = "the-id";  // the id a loader sets
  SessionRecord escapes = records.back();
  escapes.nama = "Ani \"Bu\" \\ /\t\x01\x1f\x7f caf\xc3\xa9 \xe9\xff";  // quotes, controls, UTF-8, bytes of no UTF-8
  escapes.kdata = std::string("a\0b", 3);
  escapes.hasil = {"mpel=Bahasa \"Inggris\"", "h10=-1"};
  escapes.soal = boost::json::parse(
      R"({"prefix":{"waktu":-5,"nama":"Ujian \"A\"\n\u00e9\u20ac\ud83d\ude00\\"},"q1":{"t":"<b>\u0001</b>","o":[1,2.5,true,null]}})");
  escapes.id_pusat = INT32_MIN;
  escapes.id_peserta = INT32_MAX;
  escapes.tfin = -9007199254740993;
  records.push_back(escapes);
  SessionRecord large = records.front();  // a question set that the writer takes in several pieces
  boost::json::object questions;
  for (int q = 0; q < 1000; ++q) {
    questions["q" + std::to_string(q)] = "<p class=\"soal\">Pilih \\ jawaban\n</p> " + std::to_string(q);
  }
  large.soal = boost::json::value(questions);
  records.push_back(large);
  TP80Cli cleared;  // as a new session writes it
  doSessClear(cleared);
  cleared.change().id_sess = "the-id";
  records.push_back(cleared.record());
  return records;
}

// The lazy reading of a file as written agrees with the full parse member by member, touches
// neither document, and writes the file back byte for byte; the writer gives the serializer's text.
TEST(SessionCodec, TheLazyReadingAgreesWithTheFullParseAndWritesTheFileBackByteForByte) {
  for (const SessionRecord& record : variedRecords()) {
    const std::string text = encodeSessionJson(record);
    SCOPED_TRACE(text.substr(0, 200));
    EXPECT_EQ(text, referenceEncoding(record));

    SessionRecord full;
    const std::optional<boost::json::value> parsed = common::getSafeJSON(text);  // as the loader parses
    ASSERT_TRUE(parsed);
    decodeSessionJson(*parsed, "the-id", full);
    SessionRecord lazy;
    ASSERT_TRUE(decodeSessionText(std::make_shared<const std::string>(text), "the-id", lazy));
    EXPECT_EQ(encodeSessionJson(lazy), text);
    EXPECT_EQ(lazy.soal.parsed(), !record.soal.get());  // only an empty text counts as read
    EXPECT_EQ(lazy.hasil, full.hasil);
    EXPECT_EQ(lazy.id_sess, "the-id");
    EXPECT_EQ(std::tie(lazy.id_login, lazy.ip_addr, lazy.kdata, lazy.nama, lazy.tiket),
              std::tie(full.id_login, full.ip_addr, full.kdata, full.nama, full.tiket));
    EXPECT_EQ(std::tie(lazy.rsm_csum, lazy.rsm_idx, lazy.rsm_pair, lazy.rsm_tiket, lazy.rsm_soal),
              std::tie(full.rsm_csum, full.rsm_idx, full.rsm_pair, full.rsm_tiket, full.rsm_soal));
    EXPECT_EQ(std::tie(lazy.id_pusat, lazy.id_peserta, lazy.stt, lazy.tfin),
              std::tie(full.id_pusat, full.id_peserta, full.stt, full.tfin));
    EXPECT_EQ(lazy.mpel.get(), full.mpel.get());
    EXPECT_EQ(lazy.soal.get(), full.soal.get());
    EXPECT_EQ(encodeSessionJson(lazy), text);  // read, not changed: still the stored bytes
  }
}

// A document kept as stored is written as stored, also after it was read, in whatever form it
// was stored; once changed it is written as its own JSON text.
TEST(SessionCodec, AStoredDocumentIsWrittenAsStoredUntilItIsChanged) {
  boost::json::object stored = boost::json::parse(encodeSessionJson(sampleRecord())).as_object();
  stored["soal"] = R"({ "prefix" : {"waktu": 60, "hop": 1.50} })";
  const std::string text = boost::json::serialize(stored);
  SessionRecord record;
  ASSERT_TRUE(decodeSessionText(std::make_shared<const std::string>(text), "ignored", record));
  EXPECT_FALSE(record.soal.parsed());
  ASSERT_TRUE(record.soal.get());
  EXPECT_EQ(record.soal.get()->at("prefix").at("waktu"), 60);
  EXPECT_EQ(encodeSessionJson(record), text);

  record.soal.edit()->at("prefix").as_object()["waktu"] = 59;
  const boost::json::object written = boost::json::parse(encodeSessionJson(record)).as_object();
  EXPECT_EQ(written.at("soal"), R"({"prefix":{"waktu":59,"hop":1.5E0}})");
  record.soal.reset();
  EXPECT_EQ(boost::json::parse(encodeSessionJson(record)).at("soal"), "");
}

// A text that is not one flat object of the record's members, each once and of its type, is left
// to the full parse, and the record stays as it was.
TEST(SessionCodec, TheLazyReadingLeavesEveryOtherTextToTheFullParse) {
  const std::string good = encodeSessionJson(sampleRecord());
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"not JSON", "nonsense"},
      {"empty", ""},
      {"an array", "[" + good + "]"},
      {"trailing text", good + "x"},
      {"trailing comma", good.substr(0, good.size() - 1) + ",}"},
      {"member missing", replaced("\"nama\":\"Ani\",", "")},
      {"member twice", replaced("\"nama\":\"Ani\",", "\"nama\":\"Ani\",\"nama\":\"Budi\",")},
      {"escaped name", replaced("\"nama\":", "\"n\\u0061ma\":")},
      {"number as text", replaced("\"stt\":120", "\"stt\":\"120\"")},
      {"text as number", replaced("\"nama\":\"Ani\"", "\"nama\":5")},
      {"fraction", replaced("\"stt\":120", "\"stt\":120.0")},
      {"exponent", replaced("\"stt\":120", "\"stt\":12e1")},
      {"leading zero", replaced("\"stt\":120", "\"stt\":0120")},
      {"minus zero", replaced("\"stt\":120", "\"stt\":-0")},
      {"beyond 32 bits", replaced("\"stt\":120", "\"stt\":2147483648")},
      {"beyond 18 digits", replaced("\"tfin\":1700000000123", "\"tfin\":1700000000123000000")},
      {"true", replaced("\"stt\":120", "\"stt\":true")},
      {"nested", replaced("\"nama\":\"Ani\"", "\"nama\":{\"a\":1}")},
      {"bad escape", replaced("\"nama\":\"Ani\"", "\"nama\":\"A\\qni\"")},
      {"raw control character", replaced("\"nama\":\"Ani\"", "\"nama\":\"A\nni\"")},
      {"surrogate escape", replaced("\"nama\":\"Ani\"", "\"nama\":\"\\ud83d\\ude00\"")},
      {"unterminated", good.substr(0, good.size() / 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SessionRecord record;
    record.nama = "untouched";
    EXPECT_FALSE(decodeSessionText(std::make_shared<const std::string>(c.text), "id", record));
    EXPECT_EQ(record.nama, "untouched");
    EXPECT_TRUE(record.hasil.empty());
  }
  // Blanks between the tokens and members of other names are read like the file as written.
  std::string spaced = "\n { " + replaced("\"nama\":", "\"extra\" : [1, {\"x\":2}] ,\t\"nama\" :  ").substr(1) + " \r\n";
  SessionRecord record;
  // (a member of another name that is not a string or an integer goes to the full parse as well)
  EXPECT_FALSE(decodeSessionText(std::make_shared<const std::string>(spaced), "id", record));
  spaced = "\n { " + replaced("\"nama\":", "\"extra\" : \"x\" ,\t\"nama\" :  ").substr(1) + " \r\n";
  ASSERT_TRUE(decodeSessionText(std::make_shared<const std::string>(spaced), "id", record));
  EXPECT_EQ(record.nama, "Ani");
  EXPECT_EQ(record.tfin, 1700000000123);
}

}  // namespace
}  // namespace webexec
