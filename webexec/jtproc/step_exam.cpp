// Exam start (ticket, then question set), practice from the practice file, and resume of an
// auto-saved or running exam.
#include "common/digest.h"
#include "common/encode.h"
#include "common/file.h"
#include "common/log.h"
#include "common/practice_file.h"
#include "common/questionset.h"
#include "common/random.h"
#include "common/saturating.h"
#include "common/site_server.h"
#include "common/text.h"
#include "webexec/jtproc/page_lines.h"
#include "webexec/jtproc/running_exam.h"
#include "webexec/jtproc/steps.h"
#include "webexec/shared/heap_setup.h"
#include "webexec/shared/runtime.h"
#include "webexec/shared/session.h"


namespace jtproc {
namespace {

using webexec::SessionRecord;

// The page counts one more attempt in the tag of #mplstt, shows that count, and sends ?mod=exam
// again for the chosen subject after 2000 ms plus a drawn amount, so it keeps calling jtProcExam
// until a ticket or a question set comes.
void appendRetryLines(std::vector<std::string>& script) {
  script.push_back("$(\"#mplstt\").attr(\"tag\",(1+parseInt($(\"#mplstt\").attr(\"tag\"))));");
  script.push_back("$(\"#mplstt\").html(\"Autentikasi pusat #\"+$(\"#mplstt\").attr(\"tag\")+\"...\");");
  script.push_back(
      "setTimeout(function(){getAJAX(\"?mod=exam&mpel=\"+vorOvlObj.mpel[$(\"#btn_mulai\").attr(\"tag\")].id_mpel+\"&uid="
      "\"+getUID());}," +
      std::to_string(2000 + common::drawRandom(3001)) + ");");
}

// The question set that starts the exam or practice, and the lines that hand it to the page.
void startQuestionSet(SessionRecord& session, const std::string& soalText) {
  // The end time is the set's own length from now: with now 5000 and head waktu 3600, tfin becomes
  // 8600.
  session.soal = common::getSafeJSON(soalText);
  // A length near the ends of 64 bits stops there rather than wrapping into the past (or future).
  session.tfin = common::saturatingAdd(webexec::getTickSec(), common::ssdGetHead64(session.soal.get(), "waktu"));
}

// jtProcPractice passes true, so a running exam is reported as such; jtProcResume passes false and
// handles a running exam before calling. Finished and any other state give the server-reply code.
int stateErrorCode(std::int32_t stt, bool examRunningIsError) {
  if (stt == webexec::kSttNew || stt == webexec::kSttLoginShown) return kErrSessionGone;
  if (stt == webexec::kSttPractice) return kErrInPractice;
  if (stt == webexec::kSttExam && examRunningIsError) return kErrInExam;
  return kErrServerReply;
}

// The words match exactly, letter case included; 0 means the reply is no error word, and the
// caller takes it as the question set.
int errorCodeOfWord(const std::string& word) {
  if (word == "unfin") return kErrAlreadyInExam;
  if (word == "nosched") return kErrNoSchedule;
  if (word == "noaccess") return kErrNoAccess;
  if (word == "invbank") return kErrNoBank;
  if (word == "errgen") return kErrNoValidation;
  if (word == "corpbank") return kErrBankCorrupt;
  return 0;
}

// The caller asks only while the session has no ticket. A stored ticket comes with the retry
// lines, whose next request finds it and asks for the question set; no reply, or a ticket that
// trims to nothing, leaves tiket empty and adds the no-server dialog.
void askForTicket(TP80Cli& P80Cli, const std::string& server, const webexec::FieldList& query,
                  std::vector<std::string>& script) {
  if (std::optional<std::string> ticket = common::requestTicket(server, P80Cli->id_login, query.value("mpel"))) {
    P80Cli.change().tiket = std::string(common::trimControls(*ticket));
    appendRetryLines(script);
  }
  if (P80Cli->tiket.empty()) script.push_back(dialogLine(DialogForm::C, kErrNoServer));
}

// No reply adds no line and keeps the ticket, so the page's next request asks again; an error word
// clears the ticket, so a later request starts over with a new one.
void askForQuestionSet(TP80Cli& P80Cli, const std::string& server, const std::string& webRoot,
                       std::vector<std::string>& script) {
  std::optional<std::string> reply = common::requestQuestionSet(server, P80Cli->tiket);
  if (!reply) return;
  webexec::prepareHeapFor(reply->size());  // parsed, cleared, encoded and stored: several copies
  if (*reply == "wait") {
    appendRetryLines(script);
    return;
  }
  SessionRecord& session = P80Cli.change();
  if (int code = errorCodeOfWord(*reply)) {
    session.tiket.clear();
    script.push_back(dialogLine(DialogForm::D, code));
    return;
  }
  session.stt = webexec::kSttExam;
  startQuestionSet(session, *reply);
  // A ticket set aside here before keeps its end time; the page then gets the seconds left.
  const bool endKept = keepMarkedEnd(session, webRoot);
  // When the end time moved, the page's copy is built from the parsed set, whose waktu was just
  // rewritten; otherwise it is built from the reply text as it came.
  script.push_back(ploadLine(endKept ? common::clearParsedSoal(*session.soal.get()) : common::clearSoal(*reply)));
  script.insert(script.end(), {"jtwMplShow(false);", "jtwMplListShow(false);", "jtwKickStart();"});
}

void appendResumeLines(const std::string& browserCopy, std::vector<std::string>& script) {
  script.push_back(ploadLine(browserCopy));
  script.insert(script.end(), {"jtwMplShow(false);", "jtwMplListShow(false);", "jtwAutoResume(false);",
                               "jtwLoginShow(false,function(){jtwKickStart();});"});
}

// All five are emptied together; with rsm_tiket empty, the ident step shows the subject list
// instead of the resume offer.
void clearAutoResume(SessionRecord& session) {
  session.rsm_csum.clear();
  session.rsm_idx.clear();
  session.rsm_pair.clear();
  session.rsm_tiket.clear();
  session.rsm_soal.clear();
}

}  // namespace

// A start takes at least two requests: the first gets a ticket, and the retried ones fetch the
// question set with it. A session not logged in gets the session-gone dialog, and a running exam
// only restarts the page.
void jtProcExam(TP80Cli& P80Cli, const SiteConfig& identList, webexec::SessionStore& store,
                const webexec::FieldList& query, PageLines& lines) {
  auto& script = lines.scriptLines;
  common::doLog("jtProcExam stt " + std::to_string(P80Cli->stt) + " for " + P80Cli->nama);
  if (P80Cli->stt == webexec::kSttNew || P80Cli->stt == webexec::kSttLoginShown) {
    script.push_back(dialogLine(DialogForm::C, kErrSessionGone));
    return;
  }
  if (P80Cli->stt == webexec::kSttExam) {
    script.push_back("jtwRestart();");
    return;
  }
  if (P80Cli->tiket.empty()) {
    askForTicket(P80Cli, identList.value("srv"), query, script);
    return;
  }
  askForQuestionSet(P80Cli, identList.value("srv"), store.webRoot(), script);
}

// Only a logged-in session starts a practice; it sets no ticket, and its state stays practice,
// which the finish does not post.
void jtProcPractice(TP80Cli& P80Cli, webexec::SessionStore& store, PageLines& lines) {
  auto& script = lines.scriptLines;
  if (P80Cli->stt != webexec::kSttLoggedIn) {
    script.push_back(dialogLine(DialogForm::C, stateErrorCode(P80Cli->stt, true)));
    return;
  }
  // A file whose shift is not two hexadecimal digits cannot be read: nothing starts.
  const std::optional<std::string> text =
      common::decodePractice(common::getFileContent(store.webRoot() + "/resdx01.bin"));
  if (!text) {
    script.push_back(dialogLine(DialogForm::C, kErrBankCorrupt));
    return;
  }
  webexec::prepareHeapFor(text->size());
  SessionRecord& session = P80Cli.change();
  session.stt = webexec::kSttPractice;
  startQuestionSet(session, *text);
  script.push_back(ploadLine(common::clearSoal(*text)));
  script.insert(script.end(), {"jtwMplListShow(false);", "jtwLoadingShow(false,function(){jtwKickStart();});"});
}

// A running exam is sent again as it stands. Otherwise the server's proof must equal the SHA-1 of
// rsm_pair and the returned uid: wait keeps the offer, a mismatch drops it, and a match starts the
// exam from rsm_soal.
void jtProcResume(TP80Cli& P80Cli, const SiteConfig& identList, webexec::SessionStore& store, PageLines& lines) {
  auto& script = lines.scriptLines;
  if (P80Cli->stt == webexec::kSttExam) {
    appendResumeLines(P80Cli->soal.get() ? common::clearParsedSoal(*P80Cli->soal.get()) : common::clearSoal(std::string_view()),
                      script);
    return;
  }
  if (P80Cli->stt != webexec::kSttLoggedIn) {
    script.push_back(dialogLine(DialogForm::C, stateErrorCode(P80Cli->stt, false)));
    return;
  }
  const common::AutosaveProof proof =
      common::requestAutosaveProof(identList.value("srv"), P80Cli->rsm_tiket, P80Cli->rsm_idx);
  if (proof.reply == "wait") {
    script.push_back("jtwAutoResume(true);");
    return;
  }
  SessionRecord& session = P80Cli.change();
  if (proof.reply != common::getHash(common::kSha1, session.rsm_pair + proof.uid, false)) {
    script.push_back(dialogLine(DialogForm::C, kErrServerReply));
    clearAutoResume(session);
    return;
  }
  session.stt = webexec::kSttExam;
  startQuestionSet(session, session.rsm_soal);
  session.tiket = common::ssdGetHeadStr(session.soal.get(), "tiket");
  std::string browserCopy = keepMarkedEnd(session, store.webRoot()) ? common::clearParsedSoal(*session.soal.get())
                                                                    : common::clearSoal(session.rsm_soal);
  // This is cleared only after browserCopy is built, because building it may read rsm_soal.
  clearAutoResume(session);
  appendResumeLines(browserCopy, script);
}

}  // namespace jtproc
