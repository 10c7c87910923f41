// jtproc behind the real lighttpd with the console's srv.conf: rewrites, cookies, session files.
#include "tests/support/files.h"
#include "tests/support/http_client.h"
#include "tests/support/lighttpd.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class LighttpdJtproc : public ::testing::Test {
 protected:
  void SetUp() override {
    root.writeIdentCache("TUK Dua", "sitekey", "127.0.0.1:1", "web");
    server = std::make_unique<LighttpdServer>(root);
    // If lighttpd fails to start, its log file is printed with the failure.
    ASSERT_TRUE(server->started()) << readFile(server->logFile());
  }
  TempWebRoot root;
  std::unique_ptr<LighttpdServer> server;
};

}  // namespace

TEST_F(LighttpdJtproc, LogoutThroughTheRewriteKeepsTheSessionCookie) {
  Browser browser(server->port());
  HttpResult first = browser.get("/?mod=logout");
  ASSERT_EQ(first.status, 200);
  // Only the first two characters are checked here; the second request must then return the same
  // body byte for byte.
  EXPECT_EQ(first.body.substr(0, 2), "6\r");
  std::string id = browser.cookie("jtws");
  // The cookie value must be 36 characters, and a session file must exist under that id.
  ASSERT_EQ(id.size(), 36u);
  EXPECT_TRUE(root.readSession(id));
  // The browser sends back the jtws cookie, so this request reuses the session: the cookie is
  // unchanged, the body is the same, and no second session file appears.
  HttpResult second = browser.get("/?mod=logout&x=1");
  EXPECT_EQ(browser.cookie("jtws"), id);
  EXPECT_EQ(second.body, first.body);
  EXPECT_EQ(root.sessionIds().size(), 1u);
}

TEST_F(LighttpdJtproc, UnknownAndCapitalisedStepsGetTheDialog) {
  // The three targets are a capitalised step, an unknown step, and a mod on a path other than the
  // root. All must get the same dialog, compared over its first 36 characters.
  for (const char* target : {"/?mod=Ident", "/?mod=unknown", "/index.html?mod=nothing"}) {
    SCOPED_TRACE(target);
    HttpResult r = httpRequest(server->port(), "GET", target);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body.substr(0, 36), "1\rjtwDialogShow(1,\"[4203] Sumberdaya");
  }
}

TEST_F(LighttpdJtproc, TheProgramsThemselvesAreNeverSentAsFiles) {
  HttpResult r = httpRequest(server->port(), "GET", "/jtproc.cgi");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "") << "run without mod: an empty reply, not the program's bytes";
}
