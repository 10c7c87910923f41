// The login step: the login form, and for a posted form the login at the site exam server,
// the participant stored in the session and the auto-resume offer.
#include "common/digest.h"
#include "common/encode.h"
#include "common/log.h"
#include "common/questionset.h"
#include "common/random.h"
#include "common/site_server.h"
#include "common/text.h"
#include "webexec/jtproc/page_lines.h"
#include "webexec/jtproc/result_table.h"
#include "webexec/jtproc/running_exam.h"
#include "webexec/jtproc/steps.h"
#include "webexec/shared/runtime.h"
#include "webexec/shared/session.h"
#include "webexec/shared/site_config.h"

#include <boost/json.hpp>

#include <limits>
#include <optional>

namespace jtproc {
namespace {

namespace json = boost::json;

// A member found without regard to the letter case of its name.
const json::value* memberNoCase(const json::object& object, std::string_view name) {
  for (const auto& member : object) {
    std::string_view key(member.key().data(), member.key().size());
    if (common::equalsNoCase(key, name)) return &member.value();
  }
  return nullptr;
}

std::string textOf(const json::value& value) {
  const json::string& text = value.as_string();
  return std::string(text.data(), text.size());
}

// The participant as the login reply gives it, checked whole before anything is stored.
struct LoginReply {
  std::string idLogin;
  std::string nama;
  std::int32_t idPeserta = 0;
  std::int32_t idPusat = 0;
  json::value mpel;
  // The auto-saved exam, when the reply has one that parses; its ticket is then never empty.
  std::optional<std::string> autosaveText;
  std::string autosaveTiket;
};

// `withAutosave`: whether the auto-saved exam matters (not after a finished exam, whose result
// is shown instead of any offer).
std::optional<LoginReply> readLoginReply(const json::object& reply, bool withAutosave) {
  try {
    LoginReply login;
    login.idLogin = std::string(common::trimBlanks(textOf(*memberNoCase(reply, "id_login"))));
    login.nama = std::string(common::trimBlanks(textOf(*memberNoCase(reply, "nama"))));
    login.idPeserta = memberNoCase(reply, "id_peserta")->to_number<std::int32_t>();
    login.idPusat = memberNoCase(reply, "id_pusat")->to_number<std::int32_t>();
    const json::value* mpel = memberNoCase(reply, "mpel");
    if (mpel == nullptr || !mpel->is_string()) return std::nullopt;
    std::optional<json::value> parsed = common::getSafeJSON(textOf(*mpel));
    if (!parsed) return std::nullopt;
    login.mpel = std::move(*parsed);
    const json::value* autosave = withAutosave ? memberNoCase(reply, "autosave") : nullptr;
    if (autosave) {
      if (!autosave->is_string()) return std::nullopt;
      // An auto-saved exam that is not JSON is no offer; one without a ticket is a broken reply.
      if (std::optional<json::value> exam = common::getSafeJSON(textOf(*autosave))) {
        const json::object* examObject = exam->if_object();
        const json::value* prefix = examObject ? examObject->if_contains("prefix") : nullptr;
        if (prefix == nullptr || !prefix->is_object() || !prefix->as_object().contains("tiket")) return std::nullopt;
        login.autosaveTiket = common::ssdGetHeadStr(*exam, "tiket");
        login.autosaveText = textOf(*autosave);
      }
    }
    return login;
  } catch (const std::exception& error) {
    common::doLog(std::string("jtProcLogin reply not usable: ") + error.what());
    return std::nullopt;
  }
}

// The auto-resume offer: the proof that the resume step later checks against the server's.
void prepareAutoResume(webexec::SessionRecord& session, const std::string& siteKey, const std::string& autosaveText,
                       const std::string& tiket) {
  session.rsm_soal = autosaveText;
  session.rsm_tiket = tiket;
  session.rsm_idx = common::getHash(common::kMd5, webexec::getGUIDStr(), false);
  session.rsm_csum = common::getHash(common::kSha1, session.rsm_tiket + session.rsm_idx + siteKey, false);
  session.rsm_pair = common::getHash(common::kSha256, session.rsm_csum + siteKey, false);
}

void appendLoginForm(const webexec::FieldList& form, std::vector<std::string>& html) {
  std::string idLogin = form.value("id_login");
  std::string kvalid = idLogin.empty() ? std::string() : form.value("kvalid");
  html.push_back(
      "<form id=\"ajxform\" method=\"post\" action=\"/?mod=login\"><input type=\"hidden\" name=\"postFlag\" "
      "value=\"1\" /><table cellpadding=\"0\" cellspacing=\"5\" border=\"0\">");
  html.push_back(
      "<tr><td style=\"width:100px;\">&nbsp; ID Ujian</td><td><input type=\"text\" name=\"id_login\" "
      "onfocus=\"$('#txs').html('ID Ujian');\" value=\"" +
      getSafeHTML(idLogin) + "\" /></td></tr>");
  html.push_back(
      "<tr><td>&nbsp; Validasi</td><td><input type=\"text\" name=\"kvalid\" "
      "onfocus=\"$('#txs').html('Kode Validasi');\" value=\"" +
      getSafeHTML(kvalid) + "\" /></td></tr>");
  html.push_back(
      "<tr><td>&nbsp;</td><td><button id=\"btn_login\" onclick=\"postAJAX_CustomCX('jtwlogin','ajxform','?mod=login&uid=" +
      common::getRandomStr(8) + "',1);\"><img class=\"icon\" src=\"images/virtui/btn_login.png\" />Login</button></td></tr>");
  html.push_back("</table></form>");
  html.push_back(
      "<div class=\"fsbold fsita\">Masukkan <span class=\"fsbold fsita\" id=\"txs\">ID Login</span> Anda sesuai "
      "arahan panitia</div>");
}

// Logs the participant in. True when the step is over without the form (success, or a reply
// that gives no line at all); false when the form follows (after a dialog line).
bool tryLogin(TP80Cli& P80Cli, const SiteConfig& identList, webexec::SessionStore& store,
              const webexec::FieldList& form, std::vector<std::string>& script) {
  const std::string idLogin = std::string(common::trimBlanks(form.value("id_login")));
  const std::string kvalid = std::string(common::trimBlanks(form.value("kvalid")));
  if (idLogin.empty() || kvalid.empty()) {
    script.push_back(dialogLine(DialogForm::A, kErrLoginEmpty));
    return false;
  }
  const common::EnvelopedReply answer = common::requestLogin(identList.value("srv"), idLogin, kvalid);
  if (answer.state != common::EnvelopeState::Opened) {
    script.push_back(dialogLine(DialogForm::A, answer.state == common::EnvelopeState::NoReply ? kErrNoServer : kErrServerReply));
    return false;
  }
  const std::string& reply = answer.text;
  if (reply == "nodata" || reply == "unfin" || reply == "nopaper") {
    script.push_back(dialogLine(DialogForm::A, reply == "nodata" ? kErrWrongLogin : reply == "unfin" ? kErrAlreadyInExam : kErrSubjectsInvalid));
    return false;
  }
  std::optional<json::value> parsed = common::getSafeJSON(reply);
  if (!parsed) return true;
  if (!parsed->is_object()) {
    script.push_back(dialogLine(DialogForm::B, kErrServerReply));
    return true;
  }
  const json::object& object = parsed->as_object();
  for (const char* name : {"id_login", "nama", "id_peserta", "id_pusat", "stt_ujian"}) {
    if (memberNoCase(object, name) == nullptr) return true;
  }
  // A reply that passes the member check but cannot be stored whole stores nothing.
  const std::int32_t previousState = P80Cli->stt;
  std::optional<LoginReply> login = readLoginReply(object, previousState != webexec::kSttFinished);
  if (!login) {
    script.push_back(dialogLine(DialogForm::B, kErrServerReply));
    return true;
  }

  // Another participant on a session with a running exam or practice never inherits it; the
  // participant's own running exam goes on in this session, with its answers and its end time.
  const bool running = previousState == webexec::kSttPractice || previousState == webexec::kSttExam;
  const bool sameParticipant = login->idLogin == P80Cli->id_login;
  if (running && !sameParticipant && !setAsideRunningExam(P80Cli, store, "jtProcLogin")) {
    script.push_back(dialogLine(DialogForm::A, kErrSessionNotStored));
    return false;
  }
  const bool examGoesOn = previousState == webexec::kSttExam && sameParticipant;

  webexec::SessionRecord& session = P80Cli.change();
  session.id_login = login->idLogin;
  session.id_peserta = login->idPeserta;
  session.id_pusat = login->idPusat;
  session.kdata = kvalid;
  session.nama = login->nama;
  session.mpel = std::move(login->mpel);
  appendParticipantLines(P80Cli, "kvalid", script);
  session.stt = examGoesOn ? webexec::kSttExam : webexec::kSttLoggedIn;
  if (previousState == webexec::kSttFinished) {
    ssdFormatHasil(session.hasil, identList.value("platform"), script);
    session.hasil.clear();
  } else if (login->autosaveText) {
    prepareAutoResume(session, identList.value("key"), *login->autosaveText, login->autosaveTiket);
    script.push_back("jtwAutoResume(true);");
  } else {
    script.push_back("jtwLoginShow(false,function(){jtwMplListShow(true);});");
  }
  return true;
}

}  // namespace

void jtProcLogin(TP80Cli& P80Cli, const SiteConfig& identList, webexec::SessionStore& store,
                 const webexec::FieldList& form, PageLines& lines) {
  if (form.has("postFlag") && tryLogin(P80Cli, identList, store, form, lines.scriptLines)) return;
  appendLoginForm(form, lines.htmlLines);
}

}  // namespace jtproc
