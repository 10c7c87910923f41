// The web executor switch against the site exam server simulator: the site configuration fetch,
// ident.cache and srv.conf, lighttpd started from the copied tree, the boxes, and switching off.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>

#include <csignal>
#include <set>

#include "common/encode.h"
#include "console/core/web_executor_switch.h"
#include "tests/console/core/web_executor_fixture.h"
#include "tests/support/files.h"

namespace jtwtest {
namespace {

const QString kFetchError = "Tidak dapat menghubungi server Ovela Pengelola atau memulai server Ovela Pelaksana Web";

class WebExecutorSwitch : public WebExecutorTest {
 protected:
  std::string identCache() const { return testsupport::readFile(path("jtweb/tmp/jtsignal/ident.cache")); }
  bool bothFilesExist() const {
    return QFileInfo::exists(m_jtw->identCachePath()) && QFileInfo::exists(m_jtw->serverConfigPath());
  }
  // Exactly one box was shown, with this caption and these buttons; the box is enabled again.
  void expectOneBox(const QString& caption, console::PromptButtons buttons) {
    ASSERT_EQ(m_prompter.asked.size(), 1u);
    EXPECT_EQ(m_prompter.asked[0].caption, caption);
    EXPECT_EQ(m_prompter.asked[0].buttons, buttons);
    EXPECT_TRUE(p80().enabled);
  }
  static int lineCount(const std::string& text) {
    int count = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++count;
    return count;
  }
};

TEST_F(WebExecutorSwitch, SwitchOnFetchesTheSiteStartsLighttpdAndSwitchOffStopsIt) {
  writeSettings("[other]\na = 1\n[httpd]\nserver.bind = \"127.0.0.1\"\n");
  check(true);
  EXPECT_TRUE(m_prompter.asked.empty());
  EXPECT_TRUE(p80().checked);
  EXPECT_TRUE(p80().enabled);
  ASSERT_EQ(requests("C1").size(), 1u);

  const std::string cache = identCache();
  ASSERT_GE(cache.size(), 2u);
  EXPECT_EQ(cache.substr(cache.size() - 2), "\r\n");
  EXPECT_EQ(cache.find('\n'), cache.size() - 1);  // one line
  std::string lines;
  ASSERT_TRUE(common::getStrTranscode(cache.substr(0, cache.size() - 2), keys().identCacheKey, false, lines));
  EXPECT_EQ(lines, "tuk=TUK SMA Negeri 1 Contoh & Mitra\r\nkey=b7Qe92LxT4mZ\r\nsrv=127.0.0.1:" +
                       std::to_string(s_sim->port()) + "\r\nplatform=dorvik\r\n");

  const std::string config = serverConfig();
  EXPECT_EQ(lineCount(config), 18 + 3 + 1);  // the fixed lines, the console's limits, the operator's line
  EXPECT_NE(config.find("server.port = " + std::to_string(p80().port) + "\r\n"), std::string::npos);
  EXPECT_NE(config.find("var.server_root = \"" + path("jtweb/win32") + "\"\r\n"), std::string::npos);
  EXPECT_EQ(config.substr(config.rfind("\r\n", config.size() - 3) + 2), "server.bind = \"127.0.0.1\"\r\n");

  ASSERT_TRUE(testsupport::waitForPort(p80().port, 10000)) << "lighttpd did not come up";
  testsupport::HttpResult page = testsupport::httpRequest(p80().port, "GET", "/?mod=ident");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("TUK SMA Negeri 1 Contoh"), std::string::npos) << page.body;

  // No keeps everything and asks nothing further.
  m_prompter.answerNext(console::PromptAnswer::No);
  check(false);
  expectOneBox("Konfirmasi", console::PromptButtons::YesNo);
  EXPECT_TRUE(p80().checked);
  EXPECT_TRUE(bothFilesExist());
  EXPECT_EQ(testsupport::httpRequest(p80().port, "GET", "/?mod=ident").status, 200);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(m_taskkillLog)));

  check(false);  // Yes
  EXPECT_FALSE(p80().checked);
  EXPECT_TRUE(p80().enabled);
  EXPECT_FALSE(QFileInfo::exists(m_jtw->identCachePath()));
  EXPECT_FALSE(QFileInfo::exists(m_jtw->serverConfigPath()));
  EXPECT_EQ(testsupport::readFile(m_taskkillLog),
            "/fi imagename eq lighttpd-jtweb.exe\n/fi imagename eq lighttpd-jtweb.exe /f\n");
  EXPECT_EQ(testsupport::httpRequest(p80().port, "GET", "/?mod=ident", {}, {}, 2000).status, 0);
  EXPECT_FALSE(logged("still runs"));
}

TEST_F(WebExecutorSwitch, SwitchOffSaysSoWhenLighttpdOutlivesTaskkillAndDeletesTheFilesAnyway) {
  writeSettings("[httpd]\nserver.bind = \"127.0.0.1\"\n");
  writeScript("taskkill", "exit 0\n");
  check(true);
  ASSERT_TRUE(testsupport::waitForPort(p80().port, 10000));
  check(false);
  EXPECT_TRUE(logged("lighttpd-jtweb.exe still runs after taskkill"));
  EXPECT_FALSE(QFileInfo::exists(m_jtw->identCachePath()));
  EXPECT_FALSE(QFileInfo::exists(m_jtw->serverConfigPath()));
}

TEST_F(WebExecutorSwitch, PortInUseShowsThePortAndUnchecksTheBox) {
  QTcpServer holder;
  ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
  p80().port = holder.serverPort();
  check(true);
  expectOneBox("Error", console::PromptButtons::Cancel);
  EXPECT_EQ(m_prompter.asked[0].text, QString("Tidak dapat membuka port %1, kemungkinan terdapat program lain yang "
                                              "menggunakan port yang sama").arg(p80().port));
  EXPECT_EQ(m_prompter.asked[0].icon, console::PromptIcon::Error);
  EXPECT_EQ(m_prompter.asked[0].buttons, console::PromptButtons::Cancel);
  EXPECT_FALSE(p80().checked);
  EXPECT_TRUE(p80().enabled);
  EXPECT_TRUE(requests().empty());
  EXPECT_FALSE(QFileInfo::exists(m_jtw->identCachePath()));
}

TEST_F(WebExecutorSwitch, AnExistingSiteFileOnlyWarns) {
  m_root->writeIdentCache("Lama", "k", "1.2.3.4:1", "p");
  const std::string before = identCache();
  check(true);
  expectOneBox("Peringatan", console::PromptButtons::Ok);
  EXPECT_TRUE(p80().checked);
  EXPECT_TRUE(requests().empty());
  EXPECT_EQ(identCache(), before);
  EXPECT_FALSE(QFileInfo::exists(m_jtw->serverConfigPath()));
}

TEST_F(WebExecutorSwitch, TheFetchTriesThreeTimesWithAFreshUidEach) {
  useDummyServer();
  fault("mod=ident&kind=badenvelope&count=2");
  QElapsedTimer clock;
  clock.start();
  check(true);
  EXPECT_GE(clock.elapsed(), 600);
  EXPECT_TRUE(m_prompter.asked.empty());
  EXPECT_TRUE(p80().checked);
  json::array fetches = requests("C1");
  ASSERT_EQ(fetches.size(), 3u);
  std::set<std::string> uids;
  for (const json::value& fetch : fetches) uids.insert(std::string(fetch.at("query").at("uid").as_string()));
  EXPECT_EQ(uids.size(), 3u);
  EXPECT_TRUE(bothFilesExist());
  EXPECT_EQ(lineCount(serverConfig()), 18 + 3);  // no settings file: the fixed lines and the limits
}

TEST_F(WebExecutorSwitch, FailedFetchesShowTheErrorBoxAndUncheck) {
  struct Case {
    const char* what;
    std::string faults;  // one per line
    size_t requests;
    bool identWritten;
    const char* logLine;
  };
  const std::string noName = common::getSafeURI(R"({"tuk_key":"k","cli_platform":"p"})");
  const std::string noKey = common::getSafeURI(R"({"nama_tuk":"T","cli_platform":"p"})");
  const std::string notText = common::getSafeURI(R"({"nama_tuk":"T","tuk_key":5,"cli_platform":"p"})");
  const Case cases[] = {
      {"server answers 503", "mod=ident&kind=status&code=503&count=3", 3, false, ""},
      {"reply is not JSON", "mod=ident&kind=word&word=nodata&count=3", 3, false, ""},
      {"empty replies", "mod=ident&kind=empty&count=3", 3, false, ""},
      {"no nama_tuk ends the tries", "mod=ident&kind=word&count=3&word=" + noName, 1, false, ""},
      {"no tuk_key", "mod=ident&kind=word&count=3&word=" + noKey, 1, false, "Quill doIdent Exception: "},
      {"tuk_key not a text", "mod=ident&kind=word&count=3&word=" + notText, 1, false, "Quill doIdent Exception: "},
  };
  useDummyServer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(testsupport::httpRequest(s_sim->port(), "POST", "/_sim/reset").status, 200);
    fault(c.faults);
    m_prompter.asked.clear();
    clearLines();
    check(true);
    ASSERT_EQ(m_prompter.asked.size(), 1u);
    EXPECT_EQ(m_prompter.asked[0].text, kFetchError);
    EXPECT_FALSE(p80().checked);
    EXPECT_TRUE(p80().enabled);
    EXPECT_EQ(requests("C1").size(), c.requests);
    EXPECT_EQ(QFileInfo::exists(m_jtw->identCachePath()), c.identWritten);
    EXPECT_FALSE(QFileInfo::exists(m_jtw->serverConfigPath()));
    if (*c.logLine) {
      EXPECT_TRUE(logged(c.logLine));
    }
  }
}

TEST_F(WebExecutorSwitch, AMissingSignalFolderIsAnErrorThatWritesNothing) {
  useDummyServer();
  QDir(QString::fromStdString(path("jtweb/tmp/jtsignal"))).removeRecursively();
  check(true);
  ASSERT_EQ(m_prompter.asked.size(), 1u);
  EXPECT_EQ(m_prompter.asked[0].text, kFetchError);
  EXPECT_TRUE(logged("Quill doIdent Exception: "));
  EXPECT_EQ(requests("C1").size(), 1u);
}

TEST_F(WebExecutorSwitch, AnUnreadableSettingsFileEndsTheFetchWithoutStartingTheServer) {
  useDummyServer();
  QDir().mkpath(m_jtw->settingsPath());  // a folder in the file's place cannot be read as one
  check(true);
  ASSERT_EQ(m_prompter.asked.size(), 1u);
  EXPECT_EQ(m_prompter.asked[0].text, kFetchError);
  EXPECT_TRUE(logged("Quill doIdent Exception: settings file"));
  EXPECT_FALSE(QFileInfo::exists(m_jtw->serverConfigPath()));
  EXPECT_FALSE(p80().checked);
}

}  // namespace
}  // namespace jtwtest
