// The identity and login steps through lighttpd against the simulator: the fresh page, logins
// with and without an auto-saved exam, every refusal, and reloads in each session state.
#include "common/digest.h"
#include "common/encode.h"
#include "tests/support/exam_site.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

using Login = ExamSite;

// This is the same fixture with platform() returning "lunmar", which the ident reply below expects
// to grow by two toolbar lines.
class LunmarLogin : public ExamSite {
  std::string platform() const override { return "lunmar"; }
};

// The site name appears here with its ampersand escaped as &amp;.
const std::string kTitleLine =
    "$(\"#virtui_title\").html(\"Ovela Pelaksana<br />TUK SMA Negeri 1 Contoh &amp; Mitra\");";

}  // namespace

TEST_F(Login, AFreshPageShowsTheSiteAndTheLoginForm) {
  Browser browser(server->port());
  PageReply ident = step(browser, "/?mod=ident");
  ASSERT_EQ(ident.script.size(), 3u);
  EXPECT_EQ(ident.script[0], kTitleLine);
  EXPECT_EQ(ident.script[1], "vorOvlObj = {tuk:\"TUK SMA Negeri 1 Contoh &amp; Mitra\"};");
  EXPECT_EQ(ident.script[2], "jtwLoginShow(true);");
  // The ident step leaves stt at 100. The refusal cases below expect the session to stay at that
  // value.
  EXPECT_EQ(session(browser)->at("stt").as_int64(), 100);

  PageReply form = step(browser, "/?mod=login");
  EXPECT_TRUE(form.script.empty());
  ASSERT_EQ(form.html.size(), 6u);
  // rfind with position 0 tests for a prefix; the form posts back to the login step.
  EXPECT_EQ(form.html[0].rfind("<form id=\"ajxform\" method=\"post\" action=\"/?mod=login\">", 0), 0u);
  EXPECT_NE(form.html[1].find("name=\"id_login\""), std::string::npos);
  // The id field of a fresh form is empty, unlike a refused form, which shows what was typed.
  EXPECT_NE(form.html[1].find("value=\"\""), std::string::npos);
  EXPECT_NE(form.html[3].find("postAJAX_CustomCX('jtwlogin','ajxform','?mod=login&uid="), std::string::npos);
  EXPECT_TRUE(recorded("C3").empty()) << "showing the form asks nobody";
}

TEST_F(LunmarLogin, TheLunmarToolbarLinesFollowTheTitle) {
  Browser browser(server->port());
  PageReply ident = step(browser, "/?mod=ident");
  // On lunmar there are five lines instead of three. The title stays at index 0, and the two
  // toolbar lines take indexes 2 and 3.
  ASSERT_EQ(ident.script.size(), 5u);
  EXPECT_EQ(ident.script[2], "$(\"#virtui_btn18\").hide();");
  EXPECT_EQ(ident.script[3],
            "$(\"#virtui_toolbar\").css(\"width\",(parseInt($(\"#virtui_toolbar\").css(\"width\"))-35)+\"px\");");
}

TEST_F(Login, ASuccessfulLoginStoresTheParticipant) {
  Browser browser(server->port());
  step(browser, "/?mod=ident");
  PageReply reply = login(browser, "P0001", "ABC123");
  // Index 0 echoes the id and index 1 echoes the code. Index 3 starts the subject list and index 4
  // opens it; index 2 is not checked.
  ASSERT_EQ(reply.script.size(), 5u);
  EXPECT_EQ(reply.script[0], "vorOvlObj.id_login = \"P0001\";");
  EXPECT_EQ(reply.script[1], "vorOvlObj.kvalid = \"ABC123\";");
  EXPECT_EQ(reply.script[3].rfind("vorOvlObj.mpel = [", 0), 0u);
  EXPECT_EQ(reply.script[4], "jtwLoginShow(false,function(){jtwMplListShow(true);});");
  auto s = session(browser);
  // A successful login moves stt from 100 to 101. rsm_tiket stays empty for P0001, unlike P0002 in
  // the next test.
  EXPECT_EQ(s->at("stt").as_int64(), 101);
  EXPECT_EQ(s->at("id_pusat").as_int64(), 12);
  EXPECT_EQ(s->at("id_peserta").as_int64(), 1001);
  EXPECT_EQ(s->at("kdata").as_string(), "ABC123");
  EXPECT_EQ(s->at("rsm_tiket").as_string(), "");

  // A reload shows the subject list again without changing the session.
  PageReply reload = step(browser, "/?mod=ident");
  EXPECT_TRUE(reload.hasScript("vorOvlObj.kdata = \"ABC123\";"));
  EXPECT_EQ(reload.script.back(), "jtwMplListShow(true);");
}

TEST_F(Login, AnAutoSavedExamIsOfferedWithAFreshProof) {
  Browser browser(server->port());
  PageReply reply = login(browser, "P0002", "XYZ789");
  EXPECT_EQ(reply.script.back(), "jtwAutoResume(true);");
  auto s = session(browser);
  const std::string tiket(s->at("rsm_tiket").as_string());
  const std::string idx(s->at("rsm_idx").as_string());
  EXPECT_FALSE(tiket.empty());
  EXPECT_EQ(idx.size(), 32u);
  // For ticket T and index I, rsm_csum is the SHA-1 hash of T + I + site key, and rsm_pair is the
  // SHA-256 hash of that csum + site key. Because both are derived from the index, a new index
  // changes both.
  EXPECT_EQ(s->at("rsm_csum").as_string(), common::getHash(common::kSha1, tiket + idx + kSampleSiteKey, false));
  EXPECT_EQ(s->at("rsm_pair").as_string(),
            common::getHash(common::kSha256, std::string(s->at("rsm_csum").as_string()) + kSampleSiteKey, false));
  EXPECT_EQ(step(browser, "/?mod=ident").script.back(), "jtwAutoResume(true);") << "a reload offers it again";

  login(browser, "P0002", "XYZ789");
  // Logging in again replaces rsm_idx, so rsm_csum and rsm_pair change with it.
  EXPECT_NE(session(browser)->at("rsm_idx").as_string(), idx) << "each login makes a new proof";
}

TEST_F(Login, RefusalsShowTheirDialogAndTheFormAsTyped) {
  // Each case gives an id, a code, an optional simulator fault and the error number expected in
  // the dialog. An id of only spaces and an empty code both give 2203. A 503 status and an empty
  // reply give 1001, and a bad envelope gives 1002.
  struct Case {
    const char* id;
    const char* code;
    const char* fault;  // queued for the login request, or ""
    int error;
  } cases[] = {
      {"P0001", "WRONG", "", 2004},
      {"P0003", "UNF001", "", 2901},
      {"P0004", "NOP001", "", 2005},
      {"  ", "ABC123", "", 2203},
      {"P0001", "", "", 2203},
      {"P0001", "ABC123", "kind=status&code=503", 1001},
      {"P0001", "ABC123", "kind=empty", 1001},
      {"P0001", "ABC123", "kind=badenvelope", 1002},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + "/" + c.code + " " + c.fault);
    // An empty fault string means the simulator answers normally.
    if (*c.fault) {
      // The fault is prefixed with mod=C3 so that it applies to the login request.
      ASSERT_TRUE(sim->addFault(std::string("mod=C3&") + c.fault));
    }
    // Each case uses a new browser, so it starts with a new session at stt 100.
    Browser browser(server->port());
    step(browser, "/?mod=ident");
    PageReply reply = login(browser, c.id, c.code);
    ASSERT_EQ(reply.script.size(), 1u);
    // The dialog must begin with the error number in brackets.
    EXPECT_EQ(reply.script[0].rfind("jtwDialogShow(1,\"[" + std::to_string(c.error) + "] ", 0), 0u);
    // The dialog's only button is "ok". The broken auto-save refusal further down uses a "batal"
    // button that restarts instead.
    EXPECT_NE(reply.script[0].find("[{btn:\"ok\"}]);"), std::string::npos) << "form A";
    // The six-line login form is sent again together with the dialog.
    ASSERT_EQ(reply.html.size(), 6u);
    EXPECT_EQ(session(browser)->at("stt").as_int64(), 100) << "the session is unchanged";
  }
}

TEST_F(Login, TheLoginIdIsSentTrimmedButShownAsTyped) {
  Browser browser(server->port());
  // The code WRONG is refused, so the form comes back and shows both fields as typed. The
  // simulator, however, received the id with its spaces trimmed.
  PageReply reply = login(browser, "  P0001 ", "WRONG");
  auto logins = recorded("C3");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].at("query").at("idx").as_string(), "P0001");
  EXPECT_NE(reply.html[1].find("value=\"  P0001 \""), std::string::npos);
  EXPECT_NE(reply.html[2].find("value=\"WRONG\""), std::string::npos);
}

TEST_F(Login, AReloadResumesARunningExamWithTheTimeLeft) {
  Browser browser(server->port());
  login(browser, "P0001", "ABC123");
  // The first exam step gets the ticket and the second starts the exam, which leaves stt at 120.
  step(browser, "/?mod=exam&mpel=MTK&uid=a");
  step(browser, "/?mod=exam&mpel=MTK&uid=b");
  ASSERT_EQ(session(browser)->at("stt").as_int64(), 120);
  PageReply reload = step(browser, "/?mod=ident");
  EXPECT_TRUE(reload.hasScript("vorOvlObj.kdata = \"ABC123\";"));
  EXPECT_EQ(reload.script.back(), "jtwKickStart();");
  std::optional<std::string> copy = questionSetOfPload(reload);
  ASSERT_TRUE(copy);
  std::size_t at = copy->find("\"waktu\" : ");
  ASSERT_NE(at, std::string::npos);
  // The offset 10 skips the text "waktu" with its quotes (7 characters) plus " : " (3 characters),
  // which lands on the number.
  long waktu = std::stol(copy->substr(at + 10));
  // The range allows up to five seconds to pass between the start of the exam and the reload.
  EXPECT_GE(waktu, 5395);
  EXPECT_LE(waktu, 5400);
}

TEST_F(Login, AFinishedResultIsShownOnceThenTheSubjectList) {
  Browser browser(server->port());
  login(browser, "P0001", "ABC123");
  step(browser, "/?mod=exam&mpel=MTK&uid=a");
  step(browser, "/?mod=exam&mpel=MTK&uid=b");
  // Finish without showing the result: the stored record waits for the next page load.
  auto s = session(browser);
  ASSERT_EQ(s->at("stt").as_int64(), 120);
  (*s)["stt"] = 130;
  (*s)["hasil"] = "mpel=Matematika\r\nstt=1\r\nj_ujian=1\r\nh10=1\r\nh11=1\r\nh12=0\r\nh20=1\r\nh21=0\r\nh22=0\r\n"
                  "h30=0\r\nh31=0\r\nh32=0\r\nh40=0\r\nh41=0\r\nh42=0\r\n";
  // The edited session is written back under the cookie id, so the next page load reads stt 130
  // and the hasil record of CRLF-separated key=value lines.
  root.writeSession(browser.cookie("jtws"), *s);
  PageReply shown = step(browser, "/?mod=ident");
  EXPECT_TRUE(shown.hasScript("vorOvlObj.dtcount = null;"));
  EXPECT_TRUE(shown.hasScript("vorOvlObj.sdata = {prefix: {nama_mpel: \"Matematika\"}};"));
  EXPECT_TRUE(shown.hasScript("jtwHaltUjian(\"ovlfin\");"));
  // Showing the result sets stt back to 101 and clears hasil, so the next reload shows the subject
  // list instead of the result.
  EXPECT_EQ(session(browser)->at("stt").as_int64(), 101);
  EXPECT_EQ(session(browser)->at("hasil").as_string(), "");
  EXPECT_EQ(step(browser, "/?mod=ident").script.back(), "jtwMplListShow(true);");
}

TEST_F(Login, ABrokenAutoSaveRefusesTheLoginUnlessAResultIsWaiting) {
  // This is a login reply whose autosave holds only prefix.waktu. It is URI-encoded so it can
  // travel inside the fault query.
  const std::string reply = common::getSafeURI(
      R"({"id_login":"P0009","nama":"Rina","id_peserta":9,"id_pusat":12,"stt_ujian":0,"mpel":"[]",)"
      R"("autosave":"{\"prefix\":{\"waktu\":10}}"})");
  Browser fresh(server->port());
  step(fresh, "/?mod=ident");
  // kind=word with count=1 makes the next login reply this prepared text.
  ASSERT_TRUE(sim->addFault("mod=C3&kind=word&count=1&word=" + reply));
  PageReply refused = login(fresh, "P0009", "X");
  ASSERT_EQ(refused.script.size(), 1u);
  // This refusal uses a "batal" button that runs jtwRestart, instead of returning to the login
  // form.
  EXPECT_EQ(refused.script[0],
            "jtwDialogShow(1,\"[1002] Tidak dapat mengenali protokol server\",[{btn:\"batal\",act:\"jtwRestart();\"}]);");
  EXPECT_EQ(session(fresh)->at("id_login").as_string(), "") << "nothing of that participant is stored";

  // After a finished exam the stored result is shown and the auto-saved exam is not looked at.
  Browser finished(server->port());
  step(finished, "/?mod=ident");
  auto s = session(finished);
  (*s)["stt"] = 130;
  (*s)["hasil"] = "mpel=Matematika\r\nstt=1\r\nj_ujian=1\r\nh10=0\r\nh11=1\r\nh12=0\r\nh20=0\r\nh21=0\r\n"
                  "h22=0\r\nh30=0\r\nh31=0\r\nh32=0\r\nh40=0\r\nh41=0\r\nh42=0\r\n";
  // The session is put at stt 130 with a waiting hasil before the login, and the same broken reply
  // is queued.
  root.writeSession(finished.cookie("jtws"), *s);
  ASSERT_TRUE(sim->addFault("mod=C3&kind=word&count=1&word=" + reply));
  PageReply shown = login(finished, "P0009", "X");
  EXPECT_TRUE(shown.hasScript("vorOvlObj.nama = \"Rina\";"));
  EXPECT_TRUE(shown.hasScript("vorOvlObj.sdata = null;")) << "the result table";
  // The login goes through: the name is stored, the result table is shown, and stt goes back to
  // 101.
  EXPECT_EQ(session(finished)->at("stt").as_int64(), 101);
}
