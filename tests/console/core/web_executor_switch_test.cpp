// The web executor switch against the site exam server simulator: the site configuration fetch,
// ident.cache and srv.conf, lighttpd started from the copied tree, the boxes, and switching off.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

#include <csignal>
#include <iostream>
#include <set>

#include "common/encode.h"
#include "common/line_value.h"
#include "console/core/web_executor_switch.h"
#include "tests/console/core/web_executor_fixture.h"
#include "tests/console/support/event_pump.h"
#include "tests/console/support/scripted_prompter.h"
#include "tests/support/files.h"

namespace jtwtest {
namespace {

using console::testing::ScriptedPrompter;

// The text of the error box that both a failed site fetch and a failed lighttpd start show; the
// failure tests compare against it in full, so changing the console's wording means changing it
// here.
const QString kFetchError = "Tidak dapat menghubungi server Ovela Pengelola atau memulai server Ovela Pelaksana Web";

// Adds helpers for reading what the switch writes to the copied tree, on top of WebExecutorTest's
// check(), p80(), m_prompter and log lines.
class WebExecutorSwitch : public WebExecutorTest {
 protected:
  // The raw, still encoded bytes of ident.cache; tests decode them with keys().identCacheKey after
  // dropping the trailing CRLF.
  std::string identCache() const { return testsupport::readFile(path("jtweb/tmp/jtsignal/ident.cache")); }
  // Both files exist only after a switch-on that got as far as writing them, so the tests read
  // this as the switch's files being in place.
  bool bothFilesExist() const {
    return QFileInfo::exists(m_jtw->identCachePath()) && QFileInfo::exists(m_jtw->serverConfigPath());
  }
  // Exactly one box was shown, with this caption and these buttons; the box is enabled again.
  void expectOneBox(const QString& caption, console::PromptButtons buttons) {
    // A failed ASSERT returns from this helper only, not from the calling test.
    ASSERT_EQ(m_prompter.asked.size(), 1u);
    EXPECT_EQ(m_prompter.asked[0].caption, caption);
    EXPECT_EQ(m_prompter.asked[0].buttons, buttons);
    EXPECT_TRUE(p80().enabled);
  }
  // Counts CRLF pairs, so a last line without CRLF or a lone \n is not counted; "a\r\nb\r\n" gives
  // 2. Stepping to at + 2 moves past the pair just found.
  static int lineCount(const std::string& text) {
    int count = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++count;
    return count;
  }

};

// Runs with a settings file holding an unrelated section before [httpd], to show that only the
// [httpd] lines reach srv.conf.
TEST_F(WebExecutorSwitch, SwitchOnFetchesTheSiteStartsLighttpdAndSwitchOffStopsIt) {
  writeSettings("[other]\na = 1\n[httpd]\nserver.bind = \"127.0.0.1\"\n");
  check(true);
  EXPECT_TRUE(m_prompter.asked.empty());
  EXPECT_TRUE(p80().checked);
  EXPECT_TRUE(p80().enabled);
  // Exactly one fetch was recorded under C1, so the first try succeeded.
  ASSERT_EQ(requests("C1").size(), 1u);

  const std::string cache = identCache();
  ASSERT_GE(cache.size(), 2u);
  EXPECT_EQ(cache.substr(cache.size() - 2), "\r\n");
  // The only \n is the last byte, so the whole encoded cache is a single line.
  EXPECT_EQ(cache.find('\n'), cache.size() - 1);  // one line
  std::string lines;
  // Decoded, the cache holds four CRLF lines in this order: tuk, key, srv with the simulator's
  // port, and platform.
  ASSERT_TRUE(common::getStrTranscode(cache.substr(0, cache.size() - 2), keys().identCacheKey, false, lines));
  EXPECT_EQ(lines, "tuk=TUK SMA Negeri 1 Contoh & Mitra\r\nkey=b7Qe92LxT4mZ\r\nsrv=127.0.0.1:" +
                       std::to_string(s_sim->port()) + "\r\nplatform=dorvik\r\n");

  const std::string config = serverConfig();
  // 22 lines: 18 fixed, the console's three limit directives, and server.bind; the [other]
  // section's a = 1 adds none.
  EXPECT_EQ(lineCount(config), 18 + 3 + 1);  // the fixed lines, the console's limits, the operator's line
  EXPECT_NE(config.find("server.port = " + std::to_string(p80().port) + "\r\n"), std::string::npos);
  EXPECT_NE(config.find("var.server_root = \"" + path("jtweb/win32") + "\"\r\n"), std::string::npos);
  // Searching back from size() - 3 skips the final CRLF, so the substring is the last line: the
  // operator's line comes after everything the console writes.
  EXPECT_EQ(config.substr(config.rfind("\r\n", config.size() - 3) + 2), "server.bind = \"127.0.0.1\"\r\n");

  // Gives lighttpd up to 10 s to start listening before the page is asked for.
  ASSERT_TRUE(testsupport::waitForPort(p80().port, 10000)) << "lighttpd did not come up";
  testsupport::HttpResult page = testsupport::httpRequest(p80().port, "GET", "/?mod=ident");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("TUK SMA Negeri 1 Contoh"), std::string::npos) << page.body;

  // No keeps everything and asks nothing further.
  m_prompter.answerNext(console::PromptAnswer::No);
  // With No queued, switching off shows one Yes/No box and changes nothing: the box stays checked,
  // both files stay, lighttpd still answers, and the taskkill script never ran, so its log does
  // not exist.
  check(false);
  expectOneBox("Konfirmasi", console::PromptButtons::YesNo);
  EXPECT_TRUE(p80().checked);
  EXPECT_TRUE(bothFilesExist());
  EXPECT_EQ(testsupport::httpRequest(p80().port, "GET", "/?mod=ident").status, 200);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(m_taskkillLog)));

  check(false);  // Yes
  // Confirmed this time, the switch unchecks the box and leaves it enabled for the next switch.
  EXPECT_FALSE(p80().checked);
  EXPECT_TRUE(p80().enabled);
  EXPECT_FALSE(QFileInfo::exists(m_jtw->identCachePath()));
  EXPECT_FALSE(QFileInfo::exists(m_jtw->serverConfigPath()));
  // The taskkill script logs one line per call: a plain request first, then the same one with /f.
  EXPECT_EQ(testsupport::readFile(m_taskkillLog),
            "/fi imagename eq lighttpd-jtweb.exe\n/fi imagename eq lighttpd-jtweb.exe /f\n");
  // Status 0 within the 2000 ms timeout means nothing answers on the port any more.
  EXPECT_EQ(testsupport::httpRequest(p80().port, "GET", "/?mod=ident", {}, {}, 2000).status, 0);
  EXPECT_FALSE(logged("still runs"));
}

// taskkill is replaced by a script that exits 0 and kills nothing, so lighttpd outlives it; the
// log must say so and both files must still be deleted.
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
  // Port 0 lets the system choose a free port; the listener holds it, so the switch finds it
  // taken.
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
  // The port is checked before the fetch: nothing reached the simulator and ident.cache was not
  // written.
  EXPECT_TRUE(requests().empty());
  EXPECT_FALSE(QFileInfo::exists(m_jtw->identCachePath()));
}

TEST_F(WebExecutorSwitch, AnExistingSiteFileOnlyWarns) {
  // The arguments are the four values in the cache's line order: name, key, srv and platform.
  m_root->writeIdentCache("Lama", "k", "1.2.3.4:1", "p");
  const std::string before = identCache();
  check(true);
  // An existing ident.cache gives only an OK warning: the box stays checked, nothing is fetched,
  // the cache is left as it was and no srv.conf is written.
  expectOneBox("Peringatan", console::PromptButtons::Ok);
  EXPECT_TRUE(p80().checked);
  EXPECT_TRUE(requests().empty());
  EXPECT_EQ(identCache(), before);
  EXPECT_FALSE(QFileInfo::exists(m_jtw->serverConfigPath()));
}

TEST_F(WebExecutorSwitch, TheFetchTriesThreeTimesWithAFreshUidEach) {
  useDummyServer();
  // The first two replies are broken envelopes, so only the third try succeeds.
  fault("mod=ident&kind=badenvelope&count=2");
  QElapsedTimer clock;
  clock.start();
  check(true);
  // Two failed tries must add at least 600 ms in all, which shows that the switch waits between
  // tries.
  EXPECT_GE(clock.elapsed(), 600);
  EXPECT_TRUE(m_prompter.asked.empty());
  EXPECT_TRUE(p80().checked);
  json::array fetches = requests("C1");
  ASSERT_EQ(fetches.size(), 3u);
  std::set<std::string> uids;
  for (const json::value& fetch : fetches) uids.insert(std::string(fetch.at("query").at("uid").as_string()));
  // Three distinct uid query values show that each try sends a uid of its own.
  EXPECT_EQ(uids.size(), 3u);
  EXPECT_TRUE(bothFilesExist());
  // Without a settings file srv.conf has 21 lines: no operator lines follow the limits.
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
  // A 503, a reply that is not JSON, and empty replies use all three tries; a reply lacking
  // nama_tuk or tuk_key, or with a tuk_key that is not text, ends after one try, and only the last
  // two log the doIdent exception.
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
    // Resets the simulator so that the previous case's faults and recorded requests do not carry
    // over into this one.
    ASSERT_EQ(testsupport::httpRequest(s_sim->port(), "POST", "/_sim/reset").status, 200);
    fault(c.faults);
    m_prompter.asked.clear();
    // Cleared so that logged() sees only this case's lines.
    clearLines();
    check(true);
    ASSERT_EQ(m_prompter.asked.size(), 1u);
    EXPECT_EQ(m_prompter.asked[0].text, kFetchError);
    EXPECT_FALSE(p80().checked);
    EXPECT_TRUE(p80().enabled);
    EXPECT_EQ(requests("C1").size(), c.requests);
    EXPECT_EQ(QFileInfo::exists(m_jtw->identCachePath()), c.identWritten);
    EXPECT_FALSE(QFileInfo::exists(m_jtw->serverConfigPath()));
    // An empty logLine means the log is not checked for that case.
    if (*c.logLine) {
      EXPECT_TRUE(logged(c.logLine));
    }
  }
}

TEST_F(WebExecutorSwitch, AMissingSignalFolderIsAnErrorThatWritesNothing) {
  useDummyServer();
  // Without the jtsignal folder ident.cache cannot be written, although the one fetch was already
  // made.
  QDir(QString::fromStdString(path("jtweb/tmp/jtsignal"))).removeRecursively();
  check(true);
  ASSERT_EQ(m_prompter.asked.size(), 1u);
  EXPECT_EQ(m_prompter.asked[0].text, kFetchError);
  EXPECT_TRUE(logged("Quill doIdent Exception: "));
  EXPECT_EQ(requests("C1").size(), 1u);
}

TEST_F(WebExecutorSwitch, AnUnreadableSettingsFileEndsTheFetchWithoutStartingTheServer) {
  useDummyServer();
  // The fetch must end on the settings read, before lighttpd is started or srv.conf is written.
  QDir().mkpath(m_jtw->settingsPath());  // a folder in the file's place cannot be read as one
  check(true);
  ASSERT_EQ(m_prompter.asked.size(), 1u);
  EXPECT_EQ(m_prompter.asked[0].text, kFetchError);
  EXPECT_TRUE(logged("Quill doIdent Exception: settings file"));
  EXPECT_FALSE(QFileInfo::exists(m_jtw->serverConfigPath()));
  EXPECT_FALSE(p80().checked);
}

// Values from the site exam server that would start a line of their own in ident.cache: the site
// key and platform are refused in a box that names them, the site name is cleaned.
TEST_F(WebExecutorSwitch, HostileSiteValuesAreRefusedInABoxOrTheNameCleaned) {
  // CR, LF, CRLF, an embedded NUL (the explicit length 3 keeps it), a C0 control, DEL, and two
  // Unicode line breaks; three of them try to add a second srv line.
  const std::string hostile[] = {"x\r",   "x\nsrv=10.6.6.6:1", "x\r\nsrv=10.6.6.6:1", std::string("x\0y", 3),
                                 "x\x01", "x\x7F",             "x\u0085y",            "x\u2028srv=10.6.6.6:1"};
  const char* const members[] = {"nama_tuk", "tuk_key", "cli_platform"};
  useDummyServer();
  for (const char* member : members) {
    for (const std::string& value : hostile) {
      SCOPED_TRACE(std::string(member) + " = " + common::printable(value));
      json::object site{{"nama_tuk", "TUK R3"}, {"tuk_key", "k"}, {"cli_platform", "web"}};
      // Each run starts from a valid site and replaces a single member with a single hostile
      // value, so 3 × 8 = 24 runs in all.
      site[member] = value;
      ASSERT_EQ(testsupport::httpRequest(s_sim->port(), "POST", "/_sim/reset").status, 200);
      fault("mod=ident&kind=word&count=0&word=" + common::getSafeURI(json::serialize(site)));
      m_prompter.asked.clear();
      // Taken before the switch, so an unchanged pid shows that no lighttpd was started for a
      // refused value.
      const qint64 serverBefore = m_jtw->startedServerPid();
      check(true);
      EXPECT_EQ(requests("C1").size(), 1u);
      if (std::string(member) == "nama_tuk") {
        // Shown in the page title only: cleaned, and the real server stays the only srv.
        EXPECT_TRUE(m_prompter.asked.empty());
        std::string lines;
        const std::string cache = identCache();
        ASSERT_TRUE(common::getStrTranscode(cache.substr(0, cache.size() - 2), keys().identCacheKey, false, lines));
        // Everything from the first CRLF on holds the valid values and the real server's srv, so
        // the hostile name added no line.
        EXPECT_EQ(lines.substr(lines.find("\r\n")), "\r\nkey=k\r\nsrv=127.0.0.1:" + std::to_string(s_sim->port()) +
                                                        "\r\nplatform=web\r\n");
        // The cleaned name still starts with "x " whatever the bad characters were.
        EXPECT_EQ(lines.rfind("tuk=x ", 0), 0u) << lines;
        // Switching off again deletes ident.cache, which would otherwise make the next run only
        // warn about an existing site file.
        m_prompter.answerNext(console::PromptAnswer::Yes);
        check(false);
        continue;
      }
      // A hostile tuk_key or cli_platform is refused in one Error box naming the member, and
      // nothing is written.
      ASSERT_EQ(m_prompter.asked.size(), 1u);
      EXPECT_EQ(m_prompter.asked[0].caption, "Error");
      EXPECT_EQ(m_prompter.asked[0].text, QString("Pelaksana Web tidak diaktifkan: nilai %1 untuk ident.cache memuat "
                                                  "baris baru atau karakter kontrol.")
                                              .arg(member));
      EXPECT_FALSE(p80().checked);
      EXPECT_FALSE(QFileInfo::exists(m_jtw->identCachePath()));
      EXPECT_FALSE(QFileInfo::exists(m_jtw->serverConfigPath()));
      EXPECT_EQ(m_jtw->startedServerPid(), serverBefore) << "lighttpd was started";
    }
  }
  // A key far longer than any site issues is refused as well.
  ASSERT_EQ(testsupport::httpRequest(s_sim->port(), "POST", "/_sim/reset").status, 200);
  // A 5000-character key is refused for its length alone, with its own message.
  const json::object longKey{{"nama_tuk", "T"}, {"tuk_key", std::string(5000, 'k')}, {"cli_platform", "web"}};
  fault("mod=ident&kind=word&count=0&word=" + common::getSafeURI(json::serialize(longKey)));
  m_prompter.asked.clear();
  check(true);
  ASSERT_EQ(m_prompter.asked.size(), 1u);
  EXPECT_EQ(m_prompter.asked[0].text, "Pelaksana Web tidak diaktifkan: nilai tuk_key untuk ident.cache terlalu panjang.");
  EXPECT_FALSE(QFileInfo::exists(m_jtw->identCachePath()));
}

// A listening socket nobody accepts on: the kernel takes the connection, nobody ever answers.
class SilentListener {
 public:
  // Listens on localhost on a port the system chooses; if listening fails the port is 0, which the
  // test asserts against.
  SilentListener() { m_server.listen(QHostAddress::LocalHost); }
  int port() const { return m_server.serverPort(); }

 private:
  QTcpServer m_server;  // never asked for its pending connections
};

TEST_F(WebExecutorSwitch, AFetchThatHangsKeepsTheBoxDisabledAndTheCloseAbortsIt) {
  SilentListener silent;
  ASSERT_NE(silent.port(), 0);
  // Pointing the console's server port at the silent listener makes the fetch connect and then
  // wait for a reply that never comes.
  m_kmod.state().serverPort = QString::number(silent.port());
  useDummyServer();
  // Set before calling the handler directly, as a user's tick would set it.
  p80().checked = true;
  QElapsedTimer clock;
  clock.start();
  console::cbxP80Change(m_box, *m_jtw, m_kmod, m_prompter);
  // The handler returns at once; the fetch carries on in the background, which identRunning shows.
  EXPECT_LT(clock.elapsed(), 1000) << "the handler waited for the fetch";
  EXPECT_TRUE(m_jtw->identRunning());
  EXPECT_FALSE(p80().enabled) << "the box shows the switch at work";
  EXPECT_TRUE(p80().checked);

  // The event loop runs while the fetch hangs, and the disabled box guards against a second switch.
  bool timerRan = false;
  QTimer::singleShot(50, [&timerRan] { timerRan = true; });
  // The 50 ms timer firing within 2000 ms of pumping shows the GUI loop is not blocked by the
  // hanging fetch.
  console::testing::pumpEventsUntil([&timerRan] { return timerRan; }, 2000);
  EXPECT_TRUE(timerRan);
  // A second call while the box is disabled changes nothing: the first fetch is still running and
  // the box stays disabled.
  console::cbxP80Change(m_box, *m_jtw, m_kmod, m_prompter);
  EXPECT_FALSE(p80().enabled);
  EXPECT_TRUE(m_jtw->identRunning());

  clock.restart();
  // Aborting stops the fetch and joins its thread; the time is printed and must stay under 5 s.
  m_jtw->abortIdent();
  std::cout << "[figures] fetch aborted and its thread joined in " << clock.elapsed() << " ms\n";
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_FALSE(m_jtw->identRunning());
  // The message after << is built only when the expectation fails, that is, only when a box
  // exists.
  EXPECT_TRUE(m_prompter.asked.empty()) << m_prompter.asked[0].text.toStdString();
  EXPECT_FALSE(p80().checked);
  EXPECT_TRUE(p80().enabled);
  EXPECT_FALSE(QFileInfo::exists(m_jtw->identCachePath()));
  EXPECT_FALSE(QFileInfo::exists(m_jtw->serverConfigPath()));
  // Nothing of the abandoned fetch arrives later.
  console::testing::pumpEvents(100);
  EXPECT_FALSE(QFileInfo::exists(m_jtw->identCachePath()));
  EXPECT_TRUE(m_prompter.asked.empty());
}

}  // namespace
}  // namespace jtwtest
