// Closing the console while a tick works through thousands of idle running exams: the close ends
// the tick within seconds and waits for it, so no thread of the tick outlives the module, and
// every idle session file is either uploaded or still there.
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "common/pause.h"
#include "tests/common/test_http_server.h"
#include "tests/console/core/jtw_fixture.h"
#include "tests/console/support/event_pump.h"
#include "tests/console/support/idle_sessions.h"
#include "tests/console/support/thread_count.h"

namespace jtwtest {
namespace {

using console::testing::countExisting;
using console::testing::pumpEventsUntil;
using console::testing::threadsOfThisProcess;

constexpr int kIdleSessions = 3000;
constexpr qint64 kCloseLimitMs = 5000;

enum class Server {
  Silent,     // accepts the upload and never answers
  Refusing,   // nothing listens: every try fails at once, and the tick pauses 2 s between tries
  Answering,  // the simulator takes every upload
};

struct CloseCase {
  const char* name;
  Server server;
};

class JtwClose : public JtwTest, public ::testing::WithParamInterface<CloseCase> {
 protected:
  void SetUp() override {
    JtwTest::SetUp();
    if (HasFatalFailure()) return;
    std::string ticket;
    std::string soal;
    issueExam(ticket, soal);
    if (HasFatalFailure()) return;
    const json::object session = {{"hasil", ""},       {"id_sess", ""},        {"id_login", "P0001"},
                                  {"id_pusat", 12},    {"id_peserta", 1001},   {"ip_addr", "10.0.0.5"},
                                  {"kdata", "k"},      {"mpel", ""},           {"nama", "Budi"},
                                  {"rsm_csum", ""},    {"rsm_idx", ""},        {"rsm_pair", ""},
                                  {"rsm_tiket", ""},   {"rsm_soal", ""},       {"soal", soal},
                                  {"stt", 120},        {"tfin", 0},            {"tiket", ticket}};
    std::string sealed;
    ASSERT_TRUE(common::getStrTranscode(json::serialize(session), keys().sessionFileKey, true, sealed));
    m_files = console::testing::writeIdleSessions(m_root->webRoot() + "/tmp/jtsess", sealed, kIdleSessions, 950);
    ASSERT_EQ(m_files.size(), static_cast<std::size_t>(kIdleSessions));
  }

  // Uploads the simulator answered "ok".
  static int acceptedUploads() {
    int accepted = 0;
    for (const json::value& save : requests("C2"))
      if (save.at("status").as_int64() == 200 && save.at("reply").as_string() == "ok") ++accepted;
    return accepted;
  }

  std::vector<std::string> m_files;
};

TEST_P(JtwClose, TheCloseEndsALongTickWithinSecondsAndEveryIdleFileIsUploadedOrKept) {
  std::optional<common::testing::TestHttpServer> silent;
  std::atomic<int> pausesBegun{0};
  switch (GetParam().server) {
    case Server::Silent:
      silent.emplace(std::vector<std::string>{""});
      m_kmod.state().serverPort = QString::number(silent->port());
      break;
    case Server::Refusing:
      m_kmod.state().serverPort = QString::number(common::testing::TestHttpServer::closedPort());
      // A long wait between tries, as the real one: the close must not sit it out.
      m_jtw->setPause([&pausesBegun](std::chrono::milliseconds) {
        ++pausesBegun;
        common::sleepPause(std::chrono::milliseconds(2000));
      });
      break;
    case Server::Answering:
      break;
  }
  const int threadsBefore = threadsOfThisProcess();

  m_jtw->tmrJTWTimer();
  // The close comes while the tick is at its first upload (or, with the simulator, past it).
  const bool busy = [&] {
    switch (GetParam().server) {
      case Server::Silent:
        pumpEventsUntil([&] { return !silent->requests().empty(); }, 10000);
        return !silent->requests().empty();
      case Server::Refusing:
        pumpEventsUntil([&] { return pausesBegun.load() > 0; }, 10000);
        return pausesBegun.load() > 0;
      case Server::Answering:
        pumpEventsUntil([&] { return countExisting({m_files.front()}) == 0; }, 10000);
        return countExisting({m_files.front()}) == 0;
    }
    return false;
  }();
  ASSERT_TRUE(busy) << "the tick did not reach its first upload";
  ASSERT_TRUE(m_jtw->tickRunning());

  QElapsedTimer clock;
  clock.start();
  m_jtw->stopForClose();
  const qint64 closeMs = clock.elapsed();
  std::printf("[ figures  ] %s: the close took %lld ms\n", GetParam().name, static_cast<long long>(closeMs));
  EXPECT_LT(closeMs, kCloseLimitMs);
  EXPECT_FALSE(m_jtw->tickRunning());
  EXPECT_FALSE(m_kmod.state().jtwTickRunning);

  m_jtw.reset();
  EXPECT_EQ(threadsOfThisProcess(), threadsBefore) << "a thread of the tick outlived the module";

  const int gone = kIdleSessions - countExisting(m_files);
  if (GetParam().server != Server::Answering) {
    EXPECT_EQ(gone, 0) << "the server never took an upload";
    return;
  }
  // Every file gone was uploaded; at most the upload cut short by the close reached the server
  // without its file going (it is sent again on the next run).
  const int accepted = acceptedUploads();
  EXPECT_GT(gone, 0);
  EXPECT_LE(gone, accepted);
  EXPECT_LE(accepted, gone + 1);
}

INSTANTIATE_TEST_SUITE_P(Servers, JtwClose,
                         ::testing::Values(CloseCase{"Silent", Server::Silent},
                                           CloseCase{"Refusing", Server::Refusing},
                                           CloseCase{"Answering", Server::Answering}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

}  // namespace
}  // namespace jtwtest
