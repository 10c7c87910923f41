// A shared sitesim child process for a test suite, reset before every test, and helpers that
// speak the protocol the way the console and the CGI programs do.
#pragma once

#include "sim_requests.h"

#include "tests/support/sitesim_process.h"

#include "common/digest.h"
#include "common/encode.h"
#include "common/envelope.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace simtest {

namespace json = boost::json;

// A fresh 8-character request uid per call (distinct even within one millisecond).
inline std::string nextUid() {
  static int counter = 0;
  char buf[16];
  std::snprintf(buf, sizeof buf, "u%07d", ++counter);
  return buf;
}

inline std::optional<std::string> openEnvelope(const std::string& body, const std::string& key) {
  std::string plain;
  if (!common::getStrTranscode(body, key, false, plain)) return std::nullopt;
  return plain;
}

inline std::string sha1(const std::string& text) { return common::getHash(common::kSha1, text, false); }

class SimTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_sim = std::make_unique<testsupport::SitesimProcess>(); }
  static void TearDownTestSuite() { s_sim.reset(); }
  void SetUp() override {
    ASSERT_TRUE(s_sim->started()) << s_sim->output();
    ASSERT_EQ(httpPost(port(), "/_sim/reset").status, 200);
  }

  static int port() { return s_sim->port(); }

  // GET of "/?" + query + "&uid=" + a fresh uid; the opened envelope, or none.
  std::optional<std::string> envelopeGet(const std::string& query, std::string* usedUid = nullptr) {
    std::string uid = nextUid();
    if (usedUid) *usedUid = uid;
    HttpResult r = httpGet(port(), "/?" + query + "&uid=" + uid);
    if (r.status != 200) return std::nullopt;
    return openEnvelope(r.body, uid);
  }

  // The participant JSON of a successful login.
  json::object loginAs(const std::string& login, const std::string& code) {
    auto text = envelopeGet("mod=login&idx=" + common::getSafeURI(login) + "&kvalid=" + common::getSafeURI(code));
    if (!text) {
      ADD_FAILURE() << "login reply did not open";
      return {};
    }
    return json::parse(*text).as_object();
  }

  // C4: the ticket after "REG-", or empty.
  std::string ticketFor(const std::string& login, const std::string& subject) {
    auto text = envelopeGet("mod=exam&idx=" + common::getSafeURI(login) + "&mdx=" + common::getSafeURI(subject));
    if (!text || text->rfind("REG-", 0) != 0) return {};
    return text->substr(4);
  }

  // C5 with a correct token; the opened reply.
  std::optional<std::string> questionSet(const std::string& ticket) {
    std::string uid = nextUid();
    HttpResult r = httpGet(port(), "/?mod=exam&param=" + common::getSafeURI(ticket) + "&token=" + sha1(uid + ticket) +
                                       "&uid=" + uid);
    if (r.status != 200) return std::nullopt;
    return openEnvelope(r.body, uid);
  }

  // C2, the console's auto-save; the reply body ("ok" when saved), or none on another status.
  std::optional<std::string> autoSave(const std::string& ticket, const std::string& payload, bool goodToken = true) {
    std::string uid = nextUid();
    std::string token = goodToken ? sha1(uid + ticket + payload) : sha1("x" + uid);
    HttpResult r = httpPost(port(), "/?mod=save&param=" + common::getSafeURI(ticket) + "&token=" + token + "&uid=" + uid,
                            "load=" + common::getHexEncode(payload));
    if (r.status != 200) return std::nullopt;
    return r.body;
  }

  // C6, the final result post.
  std::optional<std::string> postResult(const std::string& ticket, const std::string& payload, const std::string& res,
                                        int centre = 12, bool goodToken = true) {
    std::string uid = nextUid();
    std::string token = goodToken ? sha1(uid + ticket + payload + res) : sha1(uid + ticket + payload);
    HttpResult r = httpPost(port(),
                            "/?mod=save&idx=" + std::to_string(centre) + "&param=" + common::getSafeURI(ticket) +
                                "&token=" + token + "&res=" + res + "&uid=" + uid,
                            "load=" + common::getHexEncode(payload));
    if (r.status != 200) return std::nullopt;
    return r.body;
  }

  json::array record() { return json::parse(httpGet(port(), "/_sim/record").body).as_array(); }
  json::object lastRecord() {
    json::array all = record();
    if (all.empty()) {
      ADD_FAILURE() << "nothing recorded";
      return {};
    }
    return all.back().as_object();
  }

  void fault(const std::string& query) { ASSERT_EQ(httpPost(port(), "/_sim/fault?" + query).status, 200) << query; }

  static inline std::unique_ptr<testsupport::SitesimProcess> s_sim;
};

}  // namespace simtest
