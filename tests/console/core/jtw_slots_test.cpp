// The web executor module's slot table, its save payload builder and its reply envelope opener.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "common/base64.h"
#include "common/envelope.h"
#include "console/core/jtw_mod.h"
#include "console/core/kmod.h"
#include "tests/support/log_capture.h"

namespace {

// Each test gets its own module on a fresh TKMod, and SetUp stops the module's timer so that no
// tick changes the table while a test reads it.
class JtwSlots : public testsupport::LogCapture {
 protected:
  void SetUp() override {
    useProfile(true);
    m_jtw.tmrJTW.stop();
  }
  console::TKMod m_kmod;
  // Declared after m_kmod, so m_kmod is already built when the module's constructor receives it;
  // swapping the two members would hand over an unconstructed object.
  console::TjtwMod m_jtw{m_kmod};
};

// A module of its own, because the fixture's module has its timer stopped and could not show it
// running at 3000 ms.
TEST_F(JtwSlots, CreationGivesAHundredClearedEntriesAndARunningTimer) {
  console::TKMod kmod;
  console::TjtwMod fresh(kmod);
  EXPECT_TRUE(fresh.tmrJTW.isActive());
  EXPECT_EQ(fresh.tmrJTW.interval(), 3000);
  ASSERT_EQ(fresh.getJTWCount(), 100);
  for (int i = 0; i < fresh.getJTWCount(); ++i) {
    const console::TJTWSlot& entry = fresh.slotAt(i);
    EXPECT_TRUE(entry.key.isEmpty());
    EXPECT_EQ(entry.id_pusat, -1);
    EXPECT_EQ(entry.id_peserta, -1);
    EXPECT_EQ(entry.stt, 0);
    EXPECT_EQ(entry.fileTime.toSecsSinceEpoch(), 0);
  }
  EXPECT_EQ(fresh.cacheCount(), 0);
  EXPECT_EQ(fresh.cacheBytes(), 0);
}

// An index equal to the count is already outside the table; clearJTW on it logs the exception
// instead of throwing, and the table keeps its 100 entries.
TEST_F(JtwSlots, AccessorsAnswerMinusOneOutsideTheTableAndForUnknownNames) {
  EXPECT_EQ(m_jtw.getJTWStt(-1), -1);
  EXPECT_EQ(m_jtw.getJTWStt(m_jtw.getJTWCount()), -1);
  EXPECT_EQ(m_jtw.getJTWPos("nobody"), -1);
  m_jtw.clearJTW(m_jtw.getJTWCount());
  EXPECT_TRUE(logged("clearJTW Exception: "));
  EXPECT_EQ(m_jtw.getJTWCount(), 100);
}

// Trace: a takes 0 and stt 120 fills it; b takes 1 but stays at stt 0, so c reuses 1 and b's key
// is lost; once entry 0 is cleared, d takes 0.
TEST_F(JtwSlots, AppendTakesTheFirstFreeEntryAndAFreeEntryLosesItsOldKey) {
  EXPECT_EQ(m_jtw.appendJTW("a"), 0);
  m_jtw.slotAt(0).stt = 120;
  EXPECT_EQ(m_jtw.appendJTW("b"), 1);  // b's entry is still free (stt 0) until filled
  EXPECT_EQ(m_jtw.appendJTW("c"), 1);
  EXPECT_EQ(m_jtw.getJTWPos("b"), -1);
  EXPECT_EQ(m_jtw.getJTWPos("c"), 1);
  m_jtw.clearJTW(0);
  EXPECT_EQ(m_jtw.getJTWPos("a"), -1);
  EXPECT_EQ(m_jtw.appendJTW("d"), 0);
}

TEST_F(JtwSlots, SavePayloadIsTheKeyFormWithHeadValuesReadAsText) {
  struct Case {
    const char* what;
    const char* soal;
    const char* payload;  // "" for an empty payload
  };
  // An empty expected payload means the builder returns an empty string; the other cases expect
  // question names without their leading q as keys and head text such as "1" turned into a number.
  const Case cases[] = {
      {"empty text", "", ""},
      {"not JSON", "{oops", ""},
      {"key number, first marked option only",
       R"({"prefix":{"stt":0,"fin":0,"hop":3,"waktu":900},"infix":{"q7":{"opt":{"sdx":0},"x0":{"hit":1},)"
       R"("x12":{"id":5,"hit":1},"x3":{"id":6,"hit":1}}}})",
       R"({"prefix":{"stt":0,"fin":0,"hop":3,"waktu":900},"7":{"hit":12}})"},
      {"key without a number, hit 2 and sdx 2 report 0",
       R"({"prefix":{"stt":"1","fin":0,"hop":0,"waktu":5},"infix":{"qa":{"opt":{"sdx":0},"xab":{"hit":1}},)"
       R"("qb":{"opt":{"sdx":0},"x1":{"hit":2}},"qc":{"opt":{"sdx":2},"x1":{"hit":1}}}})",
       R"({"prefix":{"stt":1,"fin":0,"hop":0,"waktu":5},"a":{"hit":0},"b":{"hit":0},"c":{"hit":0}})"},
      {"empty infix", R"({"prefix":{"stt":0,"fin":1,"hop":2,"waktu":3},"infix":{}})",
       R"({"prefix":{"stt":0,"fin":1,"hop":2,"waktu":3}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string payload = m_jtw.getJTWLoad(c.soal, console::TjtwMod::PayloadForm::Key);
    if (std::string(c.payload).empty()) {
      EXPECT_EQ(payload, "");
      continue;
    }
    // Parsed values are compared, so key order and spacing in the builder's output do not matter.
    EXPECT_EQ(boost::json::parse(payload), boost::json::parse(c.payload)) << payload;
  }
}

// A missing head value is logged and read as empty text, while getJTWLoad throws on it and on a
// question without opt, leaving the failure to its caller.
TEST_F(JtwSlots, UnreadableHeadsAndUnwalkableQuestionSetsFailTheCaller) {
  const boost::json::value noHead = boost::json::parse(R"({"prefix":{"stt":0},"infix":{}})");
  EXPECT_EQ(m_jtw.getJTWHeadStr(noHead, "fin"), "");
  EXPECT_TRUE(logged("getJTWHeadStr Exception: "));
  EXPECT_ANY_THROW(m_jtw.getJTWLoad(R"({"prefix":{"stt":0},"infix":{}})", console::TjtwMod::PayloadForm::Key));
  EXPECT_ANY_THROW(m_jtw.getJTWLoad(R"({"prefix":{"stt":0,"fin":0,"hop":0,"waktu":1},"infix":{"q1":{}}})", console::TjtwMod::PayloadForm::Key));
}

// Sealed with one uid, the envelope does not open with another, and a failed open leaves the
// output text as it was.
TEST_F(JtwSlots, ReplyEnvelopeOpensOnlyWithItsUid) {
  std::string sealed;
  ASSERT_TRUE(common::getStrTranscode(R"({"nama_tuk":"X"})", "uid12345", true, sealed));
  std::string opened = "unchanged";
  EXPECT_FALSE(m_jtw.getTransResult(sealed, "uid54321", opened));
  EXPECT_EQ(opened, "unchanged");
  EXPECT_TRUE(m_jtw.getTransResult(sealed, "uid12345", opened));
  EXPECT_EQ(opened, R"({"nama_tuk":"X"})");

  // Neither envelope opens, and the output still holds the text from the last successful open.
  EXPECT_FALSE(m_jtw.getTransResult(common::base64Encode(std::string(20, 'a')), "k", opened));
  EXPECT_FALSE(m_jtw.getTransResult(common::base64Encode(std::string(20, 'a') + "ZZpayload"), "k", opened));
  EXPECT_TRUE(logged("Quill getTransResult Exception(40): "));
  EXPECT_EQ(opened, R"({"nama_tuk":"X"})");
}

}  // namespace
