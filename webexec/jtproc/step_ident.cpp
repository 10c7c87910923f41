// The identity step: site name in the title, the page's state object, the platform's toolbar,
// then what the session's state calls for (login panel, subject list, running exam, result).
#include "common/log.h"
#include "common/questionset.h"
#include "common/saturating.h"
#include "common/text.h"
#include "webexec/jtproc/page_lines.h"
#include "webexec/jtproc/result_table.h"
#include "webexec/jtproc/steps.h"
#include "webexec/shared/runtime.h"
#include "webexec/shared/session.h"
#include "webexec/shared/site_config.h"


namespace jtproc {
namespace {

// Returns the value of the first hasil line of the form name=value, with the name matched in any
// letter case: for mpel, MPEL=Math gives Math, mpelx=1 is passed over, and no match gives an empty
// string.
std::string hasilValue(const TP80Cli& P80Cli, std::string_view name) {
  for (const std::string& line : P80Cli->hasil) {
    if (line.size() > name.size() && line[name.size()] == '=' && common::startsWithNoCase(line, name)) {
      return line.substr(name.size() + 1);
    }
  }
  return std::string();
}

}  // namespace

// An empty site configuration gives no lines at all. The site name is escaped once and then goes
// into both the title and the state object.
void jtProcIdent(TP80Cli& P80Cli, const SiteConfig& identList, PageLines& lines) {
  if (identList.empty()) return;
  auto& script = lines.scriptLines;
  std::string tuk = getSafeHTML(identList.value("tuk"));
  script.push_back("$(\"#virtui_title\").html(\"Ovela Pelaksana<br />" + tuk + "\");");
  script.push_back("vorOvlObj = {tuk:\"" + tuk + "\"};");
  if (identList.value("platform") == "lunmar") {
    script.push_back("$(\"#virtui_btn18\").hide();");
    script.push_back(
        "$(\"#virtui_toolbar\").css(\"width\",(parseInt($(\"#virtui_toolbar\").css(\"width\"))-35)+\"px\");");
  }
  switch (P80Cli->stt) {
    case webexec::kSttLoggedIn:
      appendParticipantLines(P80Cli, "kdata", script);
      // A stored auto-resume ticket brings the resume offer instead of the subject list.
      script.push_back(P80Cli->rsm_tiket.empty() ? "jtwMplListShow(true);" : "jtwAutoResume(true);");
      return;
    case webexec::kSttPractice:
    case webexec::kSttExam: {
      common::doLog("jtProcIdent resume for " + P80Cli->nama);
      webexec::SessionRecord& session = P80Cli.change();
      appendParticipantLines(P80Cli, "kdata", script);
      // waktu is rewritten from the stored end time, so a reloaded page gets the time that is
      // left: tfin 9000 at now 8400 gives 600, and an end time already past gives a negative
      // value.
      common::ssdSetHead64(session.soal.edit(), "waktu", common::saturatingSub(session.tfin, webexec::getTickSec()));
      script.push_back(ploadLine(session.soal.get() ? common::clearParsedSoal(*session.soal.get()) : common::clearSoal(std::string_view())));
      script.push_back("jtwKickStart();");
      return;
    }
    case webexec::kSttFinished: {
      common::doLog("jtProcIdent showHasil for " + P80Cli->nama);
      webexec::SessionRecord& session = P80Cli.change();
      appendParticipantLines(P80Cli, "kdata", script);
      script.push_back("vorOvlObj.dtcount = null;");
      script.push_back("vorOvlObj.sdata = {prefix: {nama_mpel: \"" + getSafeHTML(hasilValue(P80Cli, "mpel")) + "\"}};");
      script.push_back("jtwHaltUjian(\"ovlfin\");");
      ssdFormatHasil(session.hasil, identList.value("platform"), script);
      // The result is shown only once: hasil is emptied and the state goes back to logged in, so
      // the next ident shows the subject list.
      session.hasil.clear();
      session.stt = webexec::kSttLoggedIn;
      return;
    }
    default:
      // Any other state, a new session included, becomes login-shown.
      P80Cli.change().stt = webexec::kSttLoginShown;
      script.push_back("jtwLoginShow(true);");
      return;
  }
}

}  // namespace jtproc
