// The login step: the login form, and for a posted form the login at the site exam server,
// the participant stored in the session and the auto-resume offer.
#include "common/digest.h"
#include "common/encode.h"
#include "common/envelope.h"
#include "common/http.h"
#include "common/log.h"
#include "common/questionset.h"
#include "common/random.h"
#include "webexec/jtproc/page_lines.h"
#include "webexec/jtproc/result_table.h"
#include "webexec/jtproc/steps.h"
#include "webexec/shared/runtime.h"
#include "webexec/shared/session.h"
#include "webexec/shared/site_config.h"

#include <boost/json.hpp>

#include <limits>
#include <optional>
#include <strings.h>

namespace jtproc {
namespace {

using webexec::P80Cli;
namespace json = boost::json;

std::string trimBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::string();
  std::size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// A member found without regard to the letter case of its name.
const json::value* memberNoCase(const json::object& object, std::string_view name) {
  for (const auto& member : object) {
    std::string_view key(member.key().data(), member.key().size());
    if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return &member.value();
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
    login.idLogin = trimBlanks(textOf(*memberNoCase(reply, "id_login")));
    login.nama = trimBlanks(textOf(*memberNoCase(reply, "nama")));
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
void prepareAutoResume(const std::string& autosaveText, const std::string& tiket) {
  const std::string siteKey = webexec::identValue("key");
  P80Cli.rsm_soal = autosaveText;
  P80Cli.rsm_tiket = tiket;
  P80Cli.rsm_idx = common::getHash(common::kMd5, webexec::getGUIDStr(), false);
  P80Cli.rsm_csum = common::getHash(common::kSha1, P80Cli.rsm_tiket + P80Cli.rsm_idx + siteKey, false);
  P80Cli.rsm_pair = common::getHash(common::kSha256, P80Cli.rsm_csum + siteKey, false);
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
bool tryLogin(const webexec::FieldList& form, std::vector<std::string>& script) {
  const std::string idLogin = trimBlanks(form.value("id_login"));
  const std::string kvalid = trimBlanks(form.value("kvalid"));
  if (idLogin.empty() || kvalid.empty()) {
    script.push_back(dialogLine(DialogForm::A, 2203));
    return false;
  }
  const std::string uid = common::getRandomStr(8);
  std::string reply;
  if (!common::doSrvGet("?mod=login&idx=" + common::getSafeURI(idLogin) + "&kvalid=" + common::getSafeURI(kvalid) +
                            "&uid=" + uid,
                        reply) ||
      reply.empty()) {
    script.push_back(dialogLine(DialogForm::A, 1001));
    return false;
  }
  if (!common::getStrTranscode(reply, uid, false, reply)) {
    script.push_back(dialogLine(DialogForm::A, 1002));
    return false;
  }
  if (reply == "nodata" || reply == "unfin" || reply == "nopaper") {
    script.push_back(dialogLine(DialogForm::A, reply == "nodata" ? 2004 : reply == "unfin" ? 2901 : 2005));
    return false;
  }
  std::optional<json::value> parsed = common::getSafeJSON(reply);
  if (!parsed) return true;
  if (!parsed->is_object()) {
    script.push_back(dialogLine(DialogForm::B, 1002));
    return true;
  }
  const json::object& object = parsed->as_object();
  for (const char* name : {"id_login", "nama", "id_peserta", "id_pusat", "stt_ujian"}) {
    if (memberNoCase(object, name) == nullptr) return true;
  }
  // A reply that passes the member check but cannot be stored whole stores nothing.
  const std::int32_t previousState = P80Cli.stt;
  std::optional<LoginReply> login = readLoginReply(object, previousState != webexec::kSttFinished);
  if (!login) {
    script.push_back(dialogLine(DialogForm::B, 1002));
    return true;
  }

  webexec::sessDirty = true;
  P80Cli.id_login = login->idLogin;
  P80Cli.id_peserta = login->idPeserta;
  P80Cli.id_pusat = login->idPusat;
  P80Cli.kdata = kvalid;
  P80Cli.nama = login->nama;
  P80Cli.mpel = std::move(login->mpel);
  appendParticipantLines("kvalid", script);
  P80Cli.stt = webexec::kSttLoggedIn;
  if (previousState == webexec::kSttFinished) {
    ssdFormatHasil(P80Cli.hasil, webexec::identValue("platform"), script);
    P80Cli.hasil.clear();
  } else if (login->autosaveText) {
    prepareAutoResume(*login->autosaveText, login->autosaveTiket);
    script.push_back("jtwAutoResume(true);");
  } else {
    script.push_back("jtwLoginShow(false,function(){jtwMplListShow(true);});");
  }
  return true;
}

}  // namespace

void jtProcLogin(const webexec::FieldList& form, PageLines& lines) {
  if (form.has("postFlag") && tryLogin(form, lines.scriptLines)) return;
  appendLoginForm(form, lines.htmlLines);
}

}  // namespace jtproc
