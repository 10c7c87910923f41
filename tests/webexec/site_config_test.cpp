// The site configuration reader against an ident.cache that names an entry twice (a value with a
// line break, written by a console that did not check it): the file is refused as a whole, so a
// smuggled srv line never sends a participant's login to another host.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <string>

#include "common/keys.h"
#include "tests/support/lighttpd.h"
#include "tests/support/web_root.h"
#include "webexec/shared/site_config.h"

namespace {

using testsupport::TempWebRoot;

TEST(SiteConfigReader, ANameTwiceRefusesTheWholeFile) {
  struct Case {
    const char* what;
    std::string tuk;  // the site name, where the older writers put whatever the server sent
    std::size_t lines;
  };
  const Case cases[] = {
      {"four lines", "TUK R3", 4},
      {"a second srv ahead of the real one", "TUK R3\r\nsrv=10.6.6.6:1", 0},
      {"the second srv in another case", "TUK R3\nSRV=10.6.6.6:1", 0},
      {"a second tuk", "TUK R3\rtuk=Other", 0},
      {"a line without a name is no entry", "TUK R3\r\n\r\nno name here", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWebRoot root;
    root.writeIdentCache(c.tuk, "k", "127.0.0.1:8416", "web");
    const std::optional<webexec::SiteConfig> site =
        webexec::loadSiteConfig(root.webRoot(), common::loadEnvelopeKeys(root.webRoot()).identCacheKey);
    ASSERT_TRUE(site);
    EXPECT_EQ(site->lines.size(), c.lines);
    EXPECT_EQ(site->value("srv"), c.lines > 0 ? "127.0.0.1:8416" : "");
  }
}

TEST(SiteConfigReader, ASmuggledServerNeverGetsTheLogin) {
  testsupport::SitesimServer elsewhere;
  ASSERT_TRUE(elsewhere.started());
  TempWebRoot root;
  // The real server's port is closed: the login fails rather than going anywhere.
  root.writeIdentCache("TUK R3\r\nsrv=" + elsewhere.hostPort(), "k", "127.0.0.1:1", "web");
  testsupport::CgiCall ident;
  ident.query = "mod=ident";
  const std::string cookie = "jtws=" + testsupport::jtwsCookie(root.runCgi("jtproc.cgi", ident));
  testsupport::CgiCall login;
  login.method = "POST";
  login.query = "mod=login&uid=x";
  login.cookie = cookie;
  login.contentType = "application/x-www-form-urlencoded";
  login.body = "postFlag=1&id_login=P0001&kvalid=ABC123";
  EXPECT_EQ(root.runCgi("jtproc.cgi", login).status, 200);
  EXPECT_TRUE(elsewhere.record().empty()) << boost::json::serialize(elsewhere.record());
}

}  // namespace
