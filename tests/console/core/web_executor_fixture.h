// Test fixture for the web executor switch: the module of JtwTest with a scripted prompter, a
// free web port, and a taskkill that ends only the lighttpd of this test's tree.
#pragma once

#include <QFile>

#include <csignal>
#include <string>

#include "console/core/web_executor_switch.h"
#include "tests/console/core/jtw_fixture.h"
#include "tests/console/support/event_pump.h"
#include "tests/console/support/scripted_prompter.h"
#include "tests/support/files.h"

namespace jtwtest {

class WebExecutorTest : public JtwTest {
 protected:
  void SetUp() override {
    JtwTest::SetUp();
    if (HasFatalFailure()) return;
    p80().checked = false;
    p80().port = testsupport::freeLoopbackPort();
    // taskkill that ends only the lighttpd running in this test's tree, so that parallel tests'
    // servers of the same name live on; it notes each call.
    m_taskkillLog = path("taskkill.log");
    writeScript("taskkill",
                "echo \"$*\" >> '" + m_taskkillLog + "'\n"
                "sig=TERM; for a in \"$@\"; do [ \"$a\" = /f ] && sig=KILL; done\n"
                "for d in /proc/[0-9]*; do\n"
                "  [ \"$d/cwd\" -ef '" + path("jtweb/win32") + "' ] && kill -$sig \"${d#/proc/}\"\n"
                "done\nexit 0\n");
  }
  void TearDown() override {
    if (m_jtw && m_jtw->startedServerPid() > 0) ::kill(static_cast<pid_t>(m_jtw->startedServerPid()), SIGKILL);
    JtwTest::TearDown();
  }

  void writeScript(const std::string& relative, const std::string& body) {
    const std::string file = path(relative);
    QFile::remove(QString::fromStdString(file));
    testsupport::writeFile(file, "#!/bin/sh\n" + body);
    QFile::setPermissions(QString::fromStdString(file), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // lighttpd is not needed where only the fetch is looked at.
  void useDummyServer() { writeScript("jtweb/win32/lighttpd-jtweb.exe", "exit 0\n"); }
  void writeSettings(const std::string& text) { testsupport::writeFile(path("ovl4_quill.conf"), text); }

  // Changes the box as the operator does and waits until its switch is over (switching on goes
  // on after the handler returns, until the fetch has ended).
  void check(bool checked) {
    p80().checked = checked;
    console::cbxP80Change(m_box, *m_jtw, m_kmod, m_prompter);
    console::testing::pumpEventsUntil([this] { return p80().enabled; }, 30000);
    ASSERT_TRUE(p80().enabled) << "the switch did not end";
    ASSERT_FALSE(m_jtw->identRunning());
  }
  std::string serverConfig() const { return testsupport::readFile(path("jtweb/tmp/jtsignal/srv.conf")); }

  console::testing::ScriptedPrompter m_prompter;
  std::string m_taskkillLog;
};

}  // namespace jtwtest
