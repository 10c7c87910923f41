// A scripted participant for load tests.
#include "tests/support/participant.h"

#include "common/encode.h"
#include "tests/support/files.h"
#include "tests/support/http_client.h"
#include "tests/support/page_reply.h"
#include "tests/support/process.h"

#include <boost/json.hpp>

#include <chrono>
#include <filesystem>
#include <thread>

namespace testsupport {
namespace {

class Script {
 public:
  Script(Browser& browser, ParticipantRun& run) : m_browser(browser), m_run(run) {}

  PageReply step(const std::string& target, const std::string& form = std::string()) {
    ++m_run.requests;
    HttpResult r = form.empty() ? m_browser.get(target) : m_browser.postForm(target, form);
    PageReply reply = parsePageReply(r.body);
    if (r.status != 200 || !reply.wellFormed) {
      ++m_run.failed;
      if (m_run.error.empty()) m_run.error = target + ": status " + std::to_string(r.status) + " body " + r.body.substr(0, 80);
    }
    return reply;
  }

 private:
  Browser& m_browser;
  ParticipantRun& m_run;
};

}  // namespace

bool startExam(Browser& browser, const std::string& login, const std::string& code, const std::string& subject,
               ParticipantRun& run) {
  Script page(browser, run);
  page.step("/?mod=ident");
  PageReply in = page.step("/?mod=login&uid=x", "postFlag=1&id_login=" + common::getSafeURI(login) +
                                                    "&kvalid=" + common::getSafeURI(code));
  if (in.script.empty() || in.script.back().find("jtwMplListShow(true)") == std::string::npos) {
    if (run.error.empty()) run.error = "login refused";
    return false;
  }
  // The page asks again after each ticket or "wait" reply (after 2 to 5 s; here at once).
  bool started = false;
  for (int ask = 0; ask < 10 && !started; ++ask) {
    PageReply exam = page.step("/?mod=exam&mpel=" + subject + "&uid=" + std::to_string(ask));
    started = !exam.script.empty() && exam.script.back() == "jtwKickStart();";
    if (!started && exam.script.size() != 3) break;
  }
  if (!started && run.error.empty()) run.error = "the exam did not start";
  return started;
}

ParticipantRun runWholeExam(int port, const std::string& login, const std::string& code, const std::string& subject,
                            int saves) {
  ParticipantRun run;
  Browser browser(port);
  if (!startExam(browser, login, code, subject, run)) return run;
  Script page(browser, run);
  for (int i = 0; i < saves; ++i) {
    std::string pload = "{\"q" + std::to_string(1 + i % 4) + "\":\"x" + std::to_string(1 + i % 3) + "\"}";
    PageReply saved = page.step("/?mod=save", "postFlag=0&pload=" + common::getSafeURI(pload));
    if (saved.script.size() != 2 && run.error.empty()) run.error = "save " + std::to_string(i) + " not continued";
  }
  PageReply done = page.step("/?mod=save", "postFlag=1&pload=%7B%7D");
  run.finished = done.script.size() >= 5;
  if (!run.finished && run.error.empty()) run.error = "finish did not show the result";
  return run;
}

std::string makeCrowdBank(const std::string& folder, int count) {
  namespace fs = std::filesystem;
  fs::copy(OVL_SAMPLE_BANK, folder, fs::copy_options::recursive);
  boost::json::array participants = boost::json::parse(readFile(folder + "/participants.json")).as_array();
  for (int i = 0; i < count; ++i) {
    participants.push_back({{"login", "P" + std::to_string(1000 + i)},
                            {"code", "C" + std::to_string(1000 + i)},
                            {"name", "Peserta " + std::to_string(i)},
                            {"centre", 12},
                            {"id", 5000 + i},
                            {"mpel", {"MTK", "IPA", "BIN"}}});
  }
  writeFile(folder + "/participants.json", boost::json::serialize(participants));
  return folder;
}

}  // namespace testsupport
