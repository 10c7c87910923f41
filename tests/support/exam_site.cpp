// The exam test site fixture.
#include "tests/support/exam_site.h"
#include "tests/support/files.h"

#include "common/encode.h"

namespace testsupport {

// Starts sitesim first, because its port goes into the web root's ident.cache before lighttpd
// starts; an ASSERT failing here stops the test, and a lighttpd that did not start shows its log.
void ExamSite::SetUp() {
  sim = std::make_unique<SitesimServer>(sitesimArgs());
  ASSERT_TRUE(sim->started());
  root.writeIdentCache(kSampleSiteName, kSampleSiteKey, sim->hostPort(), platform());
  server = std::make_unique<LighttpdServer>(root);
  ASSERT_TRUE(server->started()) << readFile(server->logFile());
}

PageReply ExamSite::step(Browser& browser, const std::string& target, const std::string& form) {
  return pageStep(browser, target, form);
}

PageReply ExamSite::login(Browser& browser, const std::string& id, const std::string& code) {
  return pageLogin(browser, id, code);
}

// Keeps the entries whose "req" field equals `req`; at() throws for an entry without that field,
// and record() throws when the record cannot be read at all.
std::vector<boost::json::object> ExamSite::recorded(const std::string& req) const {
  std::vector<boost::json::object> out;
  for (const auto& entry : sim->record()) {
    if (entry.as_object().at("req").as_string() == req) out.push_back(entry.as_object());
  }
  return out;
}

PageReply pageStep(Browser& browser, const std::string& target, const std::string& form) {
  HttpResult r = form.empty() ? browser.get(target) : browser.postForm(target, form);
  EXPECT_EQ(r.status, 200) << target;
  PageReply reply = parsePageReply(r.body);
  EXPECT_TRUE(reply.wellFormed) << target << ": " << r.body;
  return reply;
}

PageReply pageLogin(Browser& browser, const std::string& id, const std::string& code) {
  // The id and code are URI-encoded so that characters such as & or = stay inside their own
  // fields.
  return pageStep(browser, "/?mod=login&uid=AbCd1234",
                  "postFlag=1&id_login=" + common::getSafeURI(id) + "&kvalid=" + common::getSafeURI(code));
}

// Joins the pairs into a JSON object without escaping them, so questions and options must hold no
// quote or backslash; an empty list gives the encoded "{}".
std::string ploadField(const std::vector<std::pair<std::string, std::string>>& answers) {
  std::string json = "{";
  for (const auto& [question, option] : answers) {
    // Only the opening brace is there before the first pair, so a comma goes before every pair but
    // the first.
    if (json.size() > 1) json += ",";
    json += "\"" + question + "\":\"" + option + "\"";
  }
  return common::getSafeURI(json + "}");
}

}  // namespace testsupport
