// Exam start (ticket, then question set), practice from the practice file, and resume of an
// auto-saved or running exam.
#include "common/digest.h"
#include "common/encode.h"
#include "common/envelope.h"
#include "common/file.h"
#include "common/http.h"
#include "common/log.h"
#include "common/questionset.h"
#include "common/random.h"
#include "webexec/jtproc/page_lines.h"
#include "webexec/jtproc/steps.h"
#include "webexec/shared/runtime.h"
#include "webexec/shared/session.h"

#include <chrono>
#include <thread>

namespace jtproc {
namespace {

using webexec::P80Cli;

constexpr int kTries = 3;
constexpr auto kPauseAfterFailedTry = std::chrono::milliseconds(300);

void pauseAfterFailedTry() { std::this_thread::sleep_for(kPauseAfterFailedTry); }

// One GET to the site exam server whose reply is an envelope keyed by the request's uid.
// Empty when the try failed (no reply, other status, empty body, envelope not opening).
std::optional<std::string> getEnveloped(const std::string& pathWithoutUid) {
  const std::string uid = common::getRandomStr(8);
  std::string reply;
  if (!common::doSrvGet(pathWithoutUid + "&uid=" + uid, reply) || reply.empty()) return std::nullopt;
  if (!common::getStrTranscode(reply, uid, false, reply)) return std::nullopt;
  return reply;
}

void appendRetryLines(std::vector<std::string>& script) {
  script.push_back("$(\"#mplstt\").attr(\"tag\",(1+parseInt($(\"#mplstt\").attr(\"tag\"))));");
  script.push_back("$(\"#mplstt\").html(\"Autentikasi pusat #\"+$(\"#mplstt\").attr(\"tag\")+\"...\");");
  common::reseedFromTick();
  script.push_back(
      "setTimeout(function(){getAJAX(\"?mod=exam&mpel=\"+vorOvlObj.mpel[$(\"#btn_mulai\").attr(\"tag\")].id_mpel+\"&uid="
      "\"+getUID());}," +
      std::to_string(2000 + common::drawRandom(3001)) + ");");
}

// The question set that starts the exam or practice, and the lines that hand it to the page.
void startQuestionSet(const std::string& soalText) {
  P80Cli.soal = common::getSafeJSON(soalText);
  P80Cli.tfin = webexec::getTickSec() + common::ssdGetHead64(P80Cli.soal, "waktu");
}

int stateErrorCode(std::int32_t stt, bool examRunningIsError) {
  if (stt == webexec::kSttNew || stt == webexec::kSttLoginShown) return 2202;
  if (stt == webexec::kSttPractice) return 3213;
  if (stt == webexec::kSttExam && examRunningIsError) return 3214;
  return 1002;
}

int errorCodeOfWord(const std::string& word) {
  if (word == "unfin") return 2901;
  if (word == "nosched") return 3112;
  if (word == "noaccess") return 3111;
  if (word == "invbank") return 3001;
  if (word == "errgen") return 3121;
  if (word == "corpbank") return 3002;
  return 0;
}

void askForTicket(const webexec::FieldList& query, std::vector<std::string>& script) {
  for (int attempt = 0; attempt < kTries; ++attempt) {
    std::optional<std::string> reply = getEnveloped("?mod=exam&idx=" + common::getSafeURI(P80Cli.id_login) +
                                                    "&mdx=" + common::getSafeURI(query.value("mpel")));
    if (reply && reply->compare(0, 4, "REG-") == 0) {
      webexec::sessDirty = true;
      std::string ticket = reply->substr(4);
      std::size_t first = 0, last = ticket.size();
      while (first < last && static_cast<unsigned char>(ticket[first]) <= ' ') ++first;
      while (last > first && static_cast<unsigned char>(ticket[last - 1]) <= ' ') --last;
      P80Cli.tiket = ticket.substr(first, last - first);
      appendRetryLines(script);
      break;
    }
    pauseAfterFailedTry();
  }
  if (P80Cli.tiket.empty()) script.push_back(dialogLine(DialogForm::C, 1001));
}

void askForQuestionSet(std::vector<std::string>& script) {
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const std::string uid = common::getRandomStr(8);
    std::string reply;
    bool ok = common::doSrvGet("?mod=exam&param=" + common::getSafeURI(P80Cli.tiket) + "&token=" +
                                   common::getHash(common::kSha1, uid + P80Cli.tiket, false) + "&uid=" + uid,
                               reply) &&
              !reply.empty() && common::getStrTranscode(reply, uid, false, reply);
    if (!ok) {
      pauseAfterFailedTry();
      continue;
    }
    if (reply == "wait") {
      appendRetryLines(script);
      return;
    }
    webexec::sessDirty = true;
    if (int code = errorCodeOfWord(reply)) {
      P80Cli.tiket.clear();
      script.push_back(dialogLine(DialogForm::D, code));
      return;
    }
    P80Cli.stt = webexec::kSttExam;
    startQuestionSet(reply);
    script.push_back(ploadLine(common::clearSoal(reply)));
    script.insert(script.end(), {"jtwMplShow(false);", "jtwMplListShow(false);", "jtwKickStart();"});
    return;
  }
}

void appendResumeLines(const std::string& browserCopy, std::vector<std::string>& script) {
  script.push_back(ploadLine(browserCopy));
  script.insert(script.end(), {"jtwMplShow(false);", "jtwMplListShow(false);", "jtwAutoResume(false);",
                               "jtwLoginShow(false,function(){jtwKickStart();});"});
}

void clearAutoResume() {
  P80Cli.rsm_csum.clear();
  P80Cli.rsm_idx.clear();
  P80Cli.rsm_pair.clear();
  P80Cli.rsm_tiket.clear();
  P80Cli.rsm_soal.clear();
}

}  // namespace

void jtProcExam(const webexec::FieldList& query, PageLines& lines) {
  auto& script = lines.scriptLines;
  common::doLog("jtProcExam stt " + std::to_string(P80Cli.stt) + " for " + P80Cli.nama);
  if (P80Cli.stt == webexec::kSttNew || P80Cli.stt == webexec::kSttLoginShown) {
    script.push_back(dialogLine(DialogForm::C, 2202));
    return;
  }
  if (P80Cli.stt == webexec::kSttExam) {
    script.push_back("jtwRestart();");
    return;
  }
  if (P80Cli.tiket.empty()) {
    askForTicket(query, script);
    return;
  }
  askForQuestionSet(script);
}

void jtProcPractice(PageLines& lines) {
  auto& script = lines.scriptLines;
  if (P80Cli.stt != webexec::kSttLoggedIn) {
    script.push_back(dialogLine(DialogForm::C, stateErrorCode(P80Cli.stt, true)));
    return;
  }
  std::string file = common::getFileContent(webexec::getBasePath() + "/resdx01.bin");
  // A file whose shift is not two hexadecimal digits cannot be read: nothing starts.
  if (file.size() < 2 || common::hexDigitValue(file[0]) < 0 || common::hexDigitValue(file[1]) < 0) {
    script.push_back(dialogLine(DialogForm::C, 3002));
    return;
  }
  webexec::sessDirty = true;
  P80Cli.stt = webexec::kSttPractice;
  const int shift = common::hexDigitValue(file[0]) * 16 + common::hexDigitValue(file[1]);
  const std::string text = common::getStrShift(shift, false, std::string_view(file).substr(2));
  startQuestionSet(text);
  script.push_back(ploadLine(common::clearSoal(text)));
  script.insert(script.end(), {"jtwMplListShow(false);", "jtwLoadingShow(false,function(){jtwKickStart();});"});
}

void jtProcResume(PageLines& lines) {
  auto& script = lines.scriptLines;
  if (P80Cli.stt == webexec::kSttExam) {
    appendResumeLines(P80Cli.soal ? common::clearParsedSoal(*P80Cli.soal) : common::clearSoal(std::string_view()), script);
    return;
  }
  if (P80Cli.stt != webexec::kSttLoggedIn) {
    script.push_back(dialogLine(DialogForm::C, stateErrorCode(P80Cli.stt, false)));
    return;
  }
  std::string uid, reply;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    uid = common::getRandomStr(8);
    reply.clear();
    if (common::doSrvGet("?mod=autosv&param=" + common::getSafeURI(P80Cli.rsm_tiket) +
                             "&idx=" + common::getSafeURI(P80Cli.rsm_idx) + "&uid=" + uid,
                         reply) &&
        !reply.empty()) {
      break;
    }
    reply.clear();
  }
  if (reply == "wait") {
    script.push_back("jtwAutoResume(true);");
    return;
  }
  webexec::sessDirty = true;
  if (reply != common::getHash(common::kSha1, P80Cli.rsm_pair + uid, false)) {
    script.push_back(dialogLine(DialogForm::C, 1002));
    clearAutoResume();
    return;
  }
  P80Cli.stt = webexec::kSttExam;
  startQuestionSet(P80Cli.rsm_soal);
  P80Cli.tiket = common::ssdGetHeadStr(P80Cli.soal, "tiket");
  std::string browserCopy = common::clearSoal(P80Cli.rsm_soal);
  clearAutoResume();
  appendResumeLines(browserCopy, script);
}

}  // namespace jtproc
