// Answer saving, and finishing an exam or practice: counting, the result post and the record.
#include "common/digest.h"
#include "common/encode.h"
#include "common/keys.h"
#include "common/log.h"
#include "common/questionset.h"
#include "common/questionset_read.h"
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

}  // namespace

void ssdFinish(TP80Cli& session, const SiteConfig& identList, std::int32_t fin) {
  if (session->stt != webexec::kSttPractice && session->stt != webexec::kSttExam) return;
  int step = 10;
  try {
    SessionRecord& record = session.change();
    common::doLog("Finishing " + record.nama + " (" + record.id_login + ")");
    step = 20;
    common::ssdSetHead(record.soal, "fin", fin);
    common::ssdSetHead(record.soal, "stt", 1);
    CountTable counts{};
    step = 30;
    if (!record.soal) throw std::runtime_error("no question set");
    json::value& soal = *record.soal;
    countAnswers(soal, counts);
    bool posted = false;
    if (record.stt == webexec::kSttExam) {
      step = 40;
      const std::string res = countsText(counts);
      const std::string payload = common::ssdGetLoad(soal, true);
      step = 50;
      posted = common::postResult(identList.value("srv"), record.id_pusat, record.tiket, payload, res);
      if (!posted) {
        for (auto& row : counts) row.fill(-1);
        // The answers must still reach the site exam server: keep the post for a later send.
        const std::string webRoot = webexec::getBasePath();
        common::keepUnsentResult(webRoot, common::loadEnvelopeKeys(webRoot).sessionFileKey,
                                 {record.id_pusat, record.tiket, payload, res, record.id_login, webexec::getTickSec()});
      }
    }
    step = 60;
    std::vector<std::string> hasil = {"mpel=" + common::ssdGetHeadStr(soal, "nama_mpel"),
                                       std::string("stt=") + (posted ? "1" : "0"),
                                       "j_ujian=" + common::ssdGetHeadStr(soal, "j_ujian")};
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
  } catch (const std::exception& error) {
    common::doLog("ssdFinish Exception(" + std::to_string(step) + "): " + error.what());
  }
}

void jtProcSave(TP80Cli& P80Cli, const SiteConfig& identList, const webexec::FieldList& form, PageLines& lines) {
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
    if (now >= P80Cli->tfin + kGraceSeconds) {
      ssdFinish(P80Cli, identList, 1);
      showResultAndReturnToSubjects(P80Cli, identList, script);
      return;
    }
    if (!form.has("pload") || !form.has("postFlag")) return;
    step = 40;
    SessionRecord& session = P80Cli.change();
    if (std::optional<json::value> answers = common::getSafeJSON(form.value("pload")); answers && answers->is_object()) {
      for (const auto& answer : answers->as_object()) {
        if (std::optional<std::string> optionKey = optionKeyOf(answer.value())) {
          common::ssdSetHit(session.soal, std::string_view(answer.key().data(), answer.key().size()), *optionKey);
        }
      }
    }
    step = 50;
    common::ssdSetHead(session.soal, "hop", common::ssdGetHead(session.soal, "hop") + 1);
    const std::int64_t remaining = session.tfin - now;
    common::ssdSetHead64(session.soal, "waktu", remaining);
    step = 60;
    if (common::parseWholeNumber(form.value("postFlag")) == 1) {
      ssdFinish(P80Cli, identList, 1);
      showResultAndReturnToSubjects(P80Cli, identList, script);
      return;
    }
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
