// Test fixture for the web executor module: a copy of the staged tree as the console folder, the
// site exam server simulator as its server, a module whose timer is stopped (tests run the ticks
// themselves) and the console's log lines collected.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <boost/json.hpp>

#include <memory>
#include <string>

#include "common/digest.h"
#include "common/envelope.h"
#include "common/keys.h"
#include "common/questionset.h"
#include "common/random.h"
#include "console/core/jtw_mod.h"
#include "console/core/kmod.h"
#include "console/core/web_executor_box.h"
#include "tests/support/http_client.h"
#include "tests/support/lighttpd.h"
#include "tests/support/log_capture.h"
#include "tests/support/process.h"
#include "tests/support/web_root.h"

namespace jtwtest {

namespace json = boost::json;

class JtwTest : public testsupport::LogCapture {
 protected:
  static void SetUpTestSuite() { s_sim = std::make_unique<testsupport::SitesimServer>(); }
  static void TearDownTestSuite() { s_sim.reset(); }

  void SetUp() override {
    useProfile(true);
    ASSERT_TRUE(s_sim && s_sim->started()) << "sitesim did not start";
    ASSERT_EQ(testsupport::httpRequest(s_sim->port(), "POST", "/_sim/reset").status, 200);
    m_root = std::make_unique<testsupport::TempWebRoot>();
    m_kmod.setConsoleFolder(QString::fromStdString(m_root->consoleFolder()) + "/");
    m_kmod.state().serverIP = "127.0.0.1";
    m_kmod.state().serverPort = QString::number(s_sim->port());
    m_kmod.setBatchTiming(50, 100);
    m_jtw = std::make_unique<console::TjtwMod>(m_kmod);
    m_jtw->tmrJTW.stop();
    m_jtw->setSettingsPath(folder() + "ovl4_quill.conf");
    // The per-client cap changes the firewall of the namespace the test runs in: only tests that
    // make a namespace of their own switch it on.
    m_jtw->clientCap().setProgram(QString());
    p80().checked = true;  // the web executor is on unless a test says otherwise
  }

  // cbxP80 as the tick and the web executor switch read it.
  console::WebExecutorControls& p80() { return m_kmod.state().webExecutor; }

  // The console folder, ending in "/".
  QString folder() const { return m_kmod.consoleFolder(); }
  std::string path(const std::string& relative) const { return m_root->consoleFolder() + "/" + relative; }
  common::EnvelopeKeys keys() const { return common::loadEnvelopeKeys(m_root->webRoot()); }

  // Sets a file's last-write time `age` seconds before now.
  static void setAge(const std::string& file, qint64 ageSeconds) {
    QFile handle(QString::fromStdString(file));
    ASSERT_TRUE(handle.open(QIODevice::ReadWrite)) << file;
    ASSERT_TRUE(handle.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                   QFileDevice::FileModificationTime));
  }

  // The simulator's record of requests of one kind ("C1", "C2", "C6"), or all with "".
  static json::array requests(const std::string& kind = "") {
    json::array picked;
    for (const json::value& entry : s_sim->record())
      if (kind.empty() || entry.at("req").as_string() == kind) picked.push_back(entry);
    return picked;
  }
  static void fault(const std::string& query) { ASSERT_TRUE(s_sim->addFault(query)) << query; }

  // A ticket the simulator issued for P0001's MTK exam, and its question set with q1 answered x2.
  static void issueExam(std::string& ticket, std::string& soalText) {
    const std::string uid = common::getRandomStr(8);
    auto reply = testsupport::httpRequest(s_sim->port(), "GET", "/?mod=exam&idx=P0001&mdx=MTK&uid=" + uid);
    std::string opened;
    ASSERT_TRUE(common::getStrTranscode(reply.body, uid, false, opened));
    ASSERT_EQ(opened.rfind("REG-", 0), 0u) << opened;
    ticket = opened.substr(4);
    const std::string uid2 = common::getRandomStr(8) + "x";
    reply = testsupport::httpRequest(s_sim->port(), "GET",
                                     "/?mod=exam&param=" + ticket + "&token=" +
                                         common::getHash(common::kSha1, uid2 + ticket, false) + "&uid=" + uid2);
    ASSERT_TRUE(common::getStrTranscode(reply.body, uid2, false, opened));
    json::value soal = json::parse(opened);
    ASSERT_TRUE(common::ssdSetHit(soal, "q1", "x2"));
    soalText = json::serialize(soal);
  }

  // One tick to its end (it runs on its own thread and ends on this one).
  void tick() {
    m_jtw->tmrJTWTimer();
    while (m_jtw->tickRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }

  static inline std::unique_ptr<testsupport::SitesimServer> s_sim;
  std::unique_ptr<testsupport::TempWebRoot> m_root;
  console::TKMod m_kmod;
  console::StateWebExecutorBox m_box{m_kmod.state().webExecutor};
  std::unique_ptr<console::TjtwMod> m_jtw;
};

}  // namespace jtwtest
