// A site ready for exam tests: sitesim on a free port, a temporary web root whose ident.cache
// points at it, and lighttpd serving that web root. Steps are called as the page calls them.
#pragma once

#include "tests/support/http_client.h"
#include "tests/support/lighttpd.h"
#include "tests/support/page_reply.h"

#include <gtest/gtest.h>

#include <boost/json/object.hpp>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

inline const std::string kSampleSiteName = "TUK SMA Negeri 1 Contoh & Mitra";
inline const std::string kSampleSiteKey = "b7Qe92LxT4mZ";

class ExamSite : public ::testing::Test {
 protected:
  // Arguments for sitesim (a bank folder, a platform) and the platform word of ident.cache.
  virtual std::vector<std::string> sitesimArgs() const { return {}; }
  virtual std::string platform() const { return "dorvik"; }

  void SetUp() override;

  PageReply step(Browser& browser, const std::string& target, const std::string& form = std::string());
  PageReply login(Browser& browser, const std::string& id, const std::string& code);
  // The recorded requests of one kind ("C3", "C6", ...).
  std::vector<boost::json::object> recorded(const std::string& req) const;
  std::optional<boost::json::object> session(const Browser& browser) const {
    return root.readSession(browser.cookie("jtws"));
  }

  std::unique_ptr<SitesimServer> sim;
  TempWebRoot root;
  std::unique_ptr<LighttpdServer> server;
};

// One page step as the page sends it (a GET, or a form POST when `form` is given), expecting
// status 200 and a well-formed page reply.
PageReply pageStep(Browser& browser, const std::string& target, const std::string& form = std::string());
// The login form posted with that login id and validation code.
PageReply pageLogin(Browser& browser, const std::string& id, const std::string& code);

// "%7B%22q1%22%3A%22x2%22%7D" for {"q1":"x2"}: the page's answers as a form field value.
std::string ploadField(const std::vector<std::pair<std::string, std::string>>& answers);

}  // namespace testsupport
