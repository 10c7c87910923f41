// Answer saving, and finishing an exam or practice: counting, the result post and the record.
#include "common/encode.h"
#include "common/log.h"
#include "common/questionset.h"
#include "common/questionset_read.h"
#include "common/saturating.h"
#include "common/site_server.h"
#include "common/text.h"
#include "common/unsent_results.h"
#include "webexec/jtproc/result_table.h"
#include "webexec/jtproc/steps.h"
#include "webexec/shared/runtime.h"
#include "webexec/shared/session.h"
#include "webexec/shared/site_config.h"

#include <boost/json.hpp>

#include <array>

#include <stdexcept>

namespace jtproc {
namespace {

using webexec::SessionRecord;
namespace json = boost::json;

constexpr std::int64_t kGraceSeconds = 30;

// Rows 1..4 (jenis) by columns 0 (wrong or unanswered), 1 (right or answered), 2 (essay).
using CountTable = std::array<std::array<std::int32_t, 3>, 4>;

std::string countsText(const CountTable& counts) {
  std::string res;
  for (const auto& row : counts) {
    if (!res.empty()) res += ",";
    res += std::to_string(row[0] + row[1]) + "," + std::to_string(row[1]) + "," + std::to_string(row[2]);
  }
  return res;
}

// Reads the question set the way the other question-set routines do: members that are not
// objects are not options, and numbers may stand as whole-number texts.
void countAnswers(const json::value& soal, CountTable& counts) {
  namespace qs = common::questionset;
  for (const auto& entry : qs::section(soal, "infix")) {
    const std::string_view key(entry.key().data(), entry.key().size());
    const json::object& question = qs::asObject(entry.value(), "question \"" + std::string(key) + "\"");
    if (qs::questionSdx(question, key) != 0) continue;
    std::int64_t chosen = 0;
    for (const auto& option : question) {
      if (option.key() == "opt" || option.key() == "x0" || !option.value().is_object()) continue;
      const json::object& body = option.value().get_object();
      if (qs::readInt64(qs::member(body, "hit"), "hit") > 0) {
        chosen = qs::readInt64(qs::member(body, "id"), "id");
        break;
      }
    }
    const std::int64_t row = qs::readInt64(qs::member(qs::asObject(qs::member(question, "opt"), "opt"), "jenis"), "jenis");
    if (row < 1 || row > 4) continue;  // no row of the result table: not counted
    // The exam's kind decides only for rows 1 and 2: a right answer there is option id 1.
    const bool right = (row <= 2 && common::ssdGetHead(soal, "j_ujian") != 0) ? chosen == 1 : chosen >= 1;
    ++counts[row - 1][right ? 1 : 0];
  }
}

// The option key an answer names: a string as it stands, a number as its digits.
std::optional<std::string> optionKeyOf(const json::value& value) {
  if (value.is_string()) return std::string(value.as_string().data(), value.as_string().size());
  if (value.is_int64()) return std::to_string(value.as_int64());
  if (value.is_uint64()) return std::to_string(value.as_uint64());
  return std::nullopt;
}

void showResultAndReturnToSubjects(TP80Cli& P80Cli, const SiteConfig& identList, std::vector<std::string>& script) {
  SessionRecord& session = P80Cli.change();
  ssdFormatHasil(session.hasil, identList.value("platform"), script);
  session.hasil.clear();
  session.stt = webexec::kSttLoggedIn;
}

// Finishes and shows the result; an exam whose result could be neither posted nor kept stays
// running with its answers, and the page is told that the server could not be reached.
void finishAndShow(TP80Cli& P80Cli, const SiteConfig& identList, webexec::SessionStore& store,
                   std::vector<std::string>& script) {
  if (!ssdFinish(P80Cli, identList, store, 1)) {
    script.push_back(dialogLine(DialogForm::C, kErrNoServer));
    return;
  }
  showResultAndReturnToSubjects(P80Cli, identList, script);
}

// Keeps an exam's question set that cannot be counted whole for the operator. True once the
// kept copy is on disk.
bool keepUncounted(const SessionRecord& record, const std::string& reason, webexec::SessionStore& store) {
  const std::string& webRoot = store.webRoot();
  const common::UncountedExam exam{record.id_pusat, record.tiket, record.soal.get() ? json::serialize(*record.soal.get()) : "null",
                                   reason, record.id_login, webexec::getTickSec()};
  if (!common::keepUncountedExam(webRoot, store.keys().sessionFileKey, exam)) return false;
  common::storeResultFate(webRoot, record.tiket, common::ResultFate::Kept);
  return true;
}

// Hands an exam's counted result on: Posted (and marked so) or Kept for a later send. A ticket
// whose result was already handed on is not posted again: its fate as it was. None when neither
// happened.
common::ResultFate handOnResult(const SessionRecord& record, const SiteConfig& identList, webexec::SessionStore& store,
                                const std::string& payload, const std::string& res) {
  const std::string& webRoot = store.webRoot();
  const common::ResultFate fate = common::resultFateOf(webRoot, record.tiket);
  if (fate != common::ResultFate::None) {
    common::doLog("ssdFinish: the result of this ticket was already handed on");
    return fate;
  }
  if (common::postResult(identList.value("srv"), record.id_pusat, record.tiket, payload, res)) {
    // Stored before anything else, so that a finish of the same ticket never posts again.
    common::storeResultFate(webRoot, record.tiket, common::ResultFate::Posted);
    return common::ResultFate::Posted;
  }
  // The answers must still reach the site exam server: keep the post for a later send.
  if (!common::keepUnsentResult(webRoot, store.keys().sessionFileKey,
                                {record.id_pusat, record.tiket, payload, res, record.id_login, webexec::getTickSec()})) {
    return common::ResultFate::None;
  }
  common::storeResultFate(webRoot, record.tiket, common::ResultFate::Kept);
  return common::ResultFate::Kept;
}

}  // namespace

bool ssdFinish(TP80Cli& session, const SiteConfig& identList, webexec::SessionStore& store, std::int32_t fin) {
  if (session->stt != webexec::kSttPractice && session->stt != webexec::kSttExam) return true;
  int step = 10;
  SessionRecord& record = session.change();
  const bool exam = record.stt == webexec::kSttExam;
  // The two head values that a finish sets; put back when the exam has to stay running.
  const std::int32_t formerFin = common::ssdGetHead(record.soal.get(), "fin");
  const std::int32_t formerStt = common::ssdGetHead(record.soal.get(), "stt");
  try {
    common::doLog("Finishing " + record.nama + " (" + record.id_login + ")");
    step = 20;
    common::ssdSetHead(record.soal.edit(), "fin", fin);
    common::ssdSetHead(record.soal.edit(), "stt", 1);
    CountTable counts{};
    bool counted = false;
    common::ResultFate fate = common::ResultFate::None;
    std::string res;
    std::string payload;
    step = 30;
    try {
      if (!record.soal.get()) throw std::runtime_error("no question set");
      countAnswers(*record.soal.get(), counts);
      if (exam) {
        res = countsText(counts);
        payload = common::ssdGetLoad(*record.soal.get(), true);
      }
      counted = true;
    } catch (const std::exception& error) {
      common::doLog("ssdFinish: question set not countable: " + std::string(error.what()));
      // An exam's answers are never dropped: the whole question set is kept instead.
      if (exam && !keepUncounted(record, error.what(), store)) throw std::runtime_error("uncounted exam not kept");
    }
    step = 50;
    if (exam && counted) {
      fate = handOnResult(record, identList, store, payload, res);
      if (fate == common::ResultFate::None) throw std::runtime_error("result neither posted nor kept");
    }
    const bool posted = fate == common::ResultFate::Posted;
    if (!counted || (exam && !posted)) {
      for (auto& row : counts) row.fill(-1);
    }
    step = 60;
    std::vector<std::string> hasil = {"mpel=" + common::ssdGetHeadStr(record.soal.get(), "nama_mpel"),
                                       std::string("stt=") + (posted ? "1" : "0"),
                                       "j_ujian=" + common::ssdGetHeadStr(record.soal.get(), "j_ujian")};
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 3; ++column) {
        hasil.push_back("h" + std::to_string(row + 1) + std::to_string(column) + "=" +
                         std::to_string(counts[row][column]));
      }
    }
    record.stt = webexec::kSttFinished;
    record.tiket.clear();
    record.hasil = std::move(hasil);
    step = 70;
    record.soal.reset();
    return true;
  } catch (const std::exception& error) {
    common::doLog("ssdFinish Exception(" + std::to_string(step) + "): " + error.what());
    if (record.soal.get() && record.soal.get()->is_object()) {
      try {
        common::ssdSetHead(record.soal.edit(), "fin", formerFin);
        common::ssdSetHead(record.soal.edit(), "stt", formerStt);
      } catch (const std::exception&) {
        // A question set without its head values has none to put back.
      }
    }
    return false;
  }
}

void jtProcSave(TP80Cli& P80Cli, const SiteConfig& identList, webexec::SessionStore& store,
                const webexec::FieldList& form, PageLines& lines) {
  auto& script = lines.scriptLines;
  int step = 10;
  try {
    common::doLog("jtProcSave stt " + std::to_string(P80Cli->stt) + " for " + P80Cli->nama);
    if (P80Cli->stt == webexec::kSttFinished) {
      step = 20;
      script.push_back("if (!$(\"#wnd_fin\")) jtwHaltUjian(\"ovlfin\");");
      showResultAndReturnToSubjects(P80Cli, identList, script);
      return;
    }
    if (P80Cli->stt != webexec::kSttPractice && P80Cli->stt != webexec::kSttExam) {
      const bool loggedOut = P80Cli->stt == webexec::kSttNew || P80Cli->stt == webexec::kSttLoginShown;
      script.push_back(dialogLine(DialogForm::C, loggedOut ? kErrSessionGone : kErrServerReply));
      return;
    }
    step = 30;
    const std::int64_t now = webexec::getTickSec();
    // The end time and the remaining seconds come from the server's numbers: they saturate, so an
    // end time far ahead never wraps into one long past (which would finish the exam).
    if (now >= common::saturatingAdd(P80Cli->tfin, kGraceSeconds)) {
      return finishAndShow(P80Cli, identList, store, script);
    }
    if (!form.has("pload") || !form.has("postFlag")) return;
    step = 40;
    SessionRecord& session = P80Cli.change();
    if (std::optional<json::value> answers = common::getSafeJSON(form.value("pload")); answers && answers->is_object()) {
      for (const auto& answer : answers->as_object()) {
        if (std::optional<std::string> optionKey = optionKeyOf(answer.value())) {
          common::ssdSetHit(session.soal.edit(), std::string_view(answer.key().data(), answer.key().size()), *optionKey);
        }
      }
    }
    step = 50;
    const std::int32_t hop = common::ssdGetHead(session.soal.get(), "hop");
    common::ssdSetHead(session.soal.edit(), "hop", common::saturatingAdd<std::int32_t>(hop, 1));
    const std::int64_t remaining = common::saturatingSub(session.tfin, now);
    common::ssdSetHead64(session.soal.edit(), "waktu", remaining);
    step = 60;
    if (common::parseWholeNumber(form.value("postFlag")) == 1) return finishAndShow(P80Cli, identList, store, script);
    step = 70;
    const std::string rem = std::to_string(remaining);
    script.push_back("if (vorOvlObj.dtend>(Math.floor(Date.now()/1000)+" + rem +
                     ")) vorOvlObj.dtend=(Math.floor(Date.now()/1000)+" + rem + ");");
    script.push_back("jtwContinueUjian();");
  } catch (const std::exception& error) {
    common::doLog("jtProcSave Exception(" + std::to_string(step) + "): " + error.what());
  }
}

}  // namespace jtproc
