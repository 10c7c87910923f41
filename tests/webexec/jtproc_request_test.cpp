// The exam-delivery request around its step, in-process with a step made by the test: what a
// step that fails half-way leaves in the session file and what the page gets, and the frame's
// sending of that reply.
#include "tests/support/web_root.h"
#include "webexec/jtproc/router.h"
#include "webexec/shared/cgi_main.h"
#include "webexec/shared/session_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace jtproc {
namespace {

using testsupport::TempWebRoot;

// Changes the session half-way, then fails.
PageLines failsHalfWay(std::string_view, const webexec::CgiRequest&, webexec::TP80Cli& P80Cli,
                       const webexec::SiteConfig&, webexec::SessionStore&) {
  P80Cli.change().nama = "changed before the error";
  throw std::runtime_error("the step broke");
}

// Fails before changing anything.
PageLines failsAtOnce(std::string_view, const webexec::CgiRequest&, webexec::TP80Cli&, const webexec::SiteConfig&,
                      webexec::SessionStore&) {
  throw std::runtime_error("the step broke");
}

class RequestFrame : public ::testing::Test {
 protected:
  void SetUp() override { root.writeIdentCache("TUK", "sitekey", "127.0.0.1:1", "web"); }

  webexec::CgiRequest request(const std::string& id) const {
    return webexec::makeCgiRequest("GET", "mod=save", "jtws=" + id, "", "", "10.0.0.5");
  }

  TempWebRoot root;
  webexec::SessionStore store{root.webRoot()};
};

TEST_F(RequestFrame, AStepThatFailsHalfWayStoresWhatItChangedAndSendsNoBody) {
  const struct {
    const char* name;
    StepRunner step;
    const char* nama;  // in the session file afterwards
  } cases[] = {
      {"changed, then failed", failsHalfWay, "changed before the error"},
      {"failed at once", failsAtOnce, "Ani"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = root.storeSession(120);
    webexec::HandledRequest handled = handleRequest(request(id), store, c.step);
    store.release();

    EXPECT_TRUE(handled.failure);
    EXPECT_EQ(handled.reply.status, 200);
    EXPECT_EQ(handled.reply.contentType, "application/octet-stream");
    EXPECT_EQ(handled.reply.body, "");
    ASSERT_EQ(handled.reply.cookies.size(), 1u);
    EXPECT_EQ(handled.reply.cookies[0].name, "jtws");
    EXPECT_EQ(handled.reply.cookies[0].value, id);
    const auto stored = root.readSession(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->at("nama").as_string(), c.nama);
    EXPECT_EQ(stored->at("stt").as_int64(), 120);
  }
}

TEST_F(RequestFrame, TheFrameSendsTheCookieWithoutABodyAndReleasesTheLock) {
  const std::string id = root.storeSession(120);
  webexec::HandledRequest handled = handleRequest(request(id), store, failsHalfWay);
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  webexec::finishRequest("jtproc", handled, store, out);
  std::rewind(out);
  std::string raw;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, out)) > 0;) raw.append(buffer, got);
  std::fclose(out);

  const testsupport::CgiResult sent = testsupport::parseCgiOutput(raw);
  EXPECT_EQ(sent.headers.at("content-length"), "0");
  EXPECT_EQ(testsupport::jtwsCookie(sent), id);
  EXPECT_EQ(sent.body, "");

  // The lock is free again: the next request of the session is not kept waiting.
  webexec::SessionStore next(root.webRoot());
  webexec::TP80Cli P80Cli;
  webexec::SiteConfig identList;
  std::string sessionId;
  webexec::doSessInit(next, request(id).cookies, "10.0.0.5", sessionId, P80Cli, identList);
  EXPECT_FALSE(P80Cli.busy());
  EXPECT_EQ(P80Cli->nama, "changed before the error");
}

}  // namespace
}  // namespace jtproc
