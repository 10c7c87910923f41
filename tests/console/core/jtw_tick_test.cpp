// The session timer's tick: media cache expiry, the session scan and auto-save against the site
// exam server simulator, the slot table it keeps, and the resend of kept result posts. Time is
// moved by setting the files' last-write times.
#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "common/digest.h"
#include "common/questionset.h"
#include "common/random.h"
#include "common/site_server.h"
#include "common/unsent_results.h"
#include "console/core/auto_srv.h"
#include "tests/common/test_http_server.h"
#include "tests/console/core/jtw_fixture.h"
#include "tests/console/support/event_pump.h"
#include "tests/console/support/udp_probe.h"
#include "tests/support/files.h"
#include "webexec/shared/session_lock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jtwtest {
namespace {

const std::string kIdA = "0a1b2c3d-0000-4000-8000-00000000000a";
const std::string kIdB = "0a1b2c3d-0000-4000-8000-00000000000b";

// While it lives, no entry of `folder` can be removed, also for root (immutable folder; for other
// users a folder without write permission). held() is false where neither can be set.
class UndeletableEntries {
 public:
  explicit UndeletableEntries(const std::string& folder) : m_folder(folder) {
    if (::geteuid() != 0) {
      m_held = ::chmod(folder.c_str(), 0555) == 0;
      return;
    }
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    m_held = m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0 &&
             (flags |= FS_IMMUTABLE_FL, ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0);
  }
  ~UndeletableEntries() {
    if (m_fd < 0) {
      if (m_held) ::chmod(m_folder.c_str(), 0755);
      return;
    }
    int flags = 0;
    if (m_held && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(m_fd);
  }
  UndeletableEntries(const UndeletableEntries&) = delete;
  UndeletableEntries& operator=(const UndeletableEntries&) = delete;
  bool held() const { return m_held; }

 private:
  std::string m_folder;
  int m_fd = -1;
  bool m_held = false;
};

class JtwTick : public JtwTest {
 protected:
  // A ticket the simulator issued for P0001's MTK exam, and its question set with q1 answered x2.
  void SetUp() override {
    JtwTest::SetUp();
    if (HasFatalFailure()) return;
    issueExam(m_ticket, m_soal);
    if (HasFatalFailure()) return;
    clearLines();
  }

  json::object session(int stt, const std::string& soal) const {
    return {{"hasil", ""},       {"id_sess", ""},    {"id_login", "P0001"}, {"id_pusat", 12},
            {"id_peserta", 1001}, {"ip_addr", "10.0.0.5"}, {"kdata", "k"},   {"mpel", ""},
            {"nama", "Budi"},    {"rsm_csum", ""},   {"rsm_idx", ""},       {"rsm_pair", ""},
            {"rsm_tiket", ""},   {"rsm_soal", ""},   {"soal", soal},        {"stt", stt},
            {"tfin", 0},         {"tiket", m_ticket}};
  }
  // A session file of P0001 in state `stt`, last written `age` seconds ago, with its lock file.
  void writeSession(const std::string& id, int stt, qint64 age) {
    writeSessionObject(id, session(stt, m_soal), age);
  }
  void writeSessionObject(const std::string& id, const json::object& object, qint64 age) {
    m_root->writeSession(id, object);
    testsupport::writeFile(m_root->sessionPath(id) + ".lock", "");
    setAge(m_root->sessionPath(id), age);
  }
  bool exists(const std::string& file) const { return QFileInfo::exists(QString::fromStdString(file)); }
  // The names of the kept files in jtunsent.
  QStringList keptFiles() const {
    return QDir(QString::fromStdString(common::unsentResultFolder(m_root->webRoot()))).entryList(QDir::Files);
  }
  std::string keptText(const QString& name) const {
    return testsupport::readFile(common::unsentResultFolder(m_root->webRoot()) + "/" + name.toStdString());
  }
  std::string m_ticket;
  std::string m_soal;
};

TEST_F(JtwTick, MediaCacheFilesExpireAt7200SecondsAndTheRestAreCounted) {
  const std::string cache = m_root->webRoot() + "/tmp/jtcache/";
  testsupport::writeFile(cache + "kept.png", std::string(10, 'k'));
  testsupport::writeFile(cache + "old.png", std::string(20, 'o'));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(cache + "folder")));
  setAge(cache + "kept.png", 7199);
  setAge(cache + "old.png", 7200);

  tick();
  EXPECT_TRUE(exists(cache + "kept.png"));
  EXPECT_FALSE(exists(cache + "old.png"));
  EXPECT_TRUE(exists(cache + "folder"));
  EXPECT_EQ(m_jtw->cacheCount(), 1);
  EXPECT_EQ(m_jtw->cacheBytes(), 10);
}

TEST_F(JtwTick, IdleRunningExamIsUploadedInKeyFormThenDeletedWithItsLock) {
  writeSession(kIdA, 120, 899);
  tick();
  const int pos = m_jtw->getJTWPos(QString::fromStdString(kIdA));
  ASSERT_EQ(pos, 0);
  const console::TJTWSlot& entry = m_jtw->slotAt(pos);
  EXPECT_EQ(entry.id_login, "P0001");
  EXPECT_EQ(entry.nama, "Budi");
  EXPECT_EQ(entry.ip_addr, "10.0.0.5");
  EXPECT_EQ(entry.id_pusat, 12);
  EXPECT_EQ(entry.id_peserta, 1001);
  EXPECT_EQ(entry.stt, 120);
  EXPECT_EQ(entry.fileTime, QFileInfo(QString::fromStdString(m_root->sessionPath(kIdA))).lastModified());
  EXPECT_TRUE(requests("C2").empty());

  setAge(m_root->sessionPath(kIdA), 900);
  tick();
  json::array saves = requests("C2");
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_TRUE(saves[0].at("tokenOk").as_bool());
  EXPECT_EQ(saves[0].at("status").as_int64(), 200);
  const json::object& payload = saves[0].at("payload").as_object();
  EXPECT_TRUE(payload.at("prefix").is_object());
  EXPECT_EQ(payload.at("1").at("hit").as_int64(), 2);  // q1 answered with x2, in key form
  EXPECT_FALSE(exists(m_root->sessionPath(kIdA)));
  EXPECT_FALSE(exists(m_root->sessionPath(kIdA) + ".lock"));
  EXPECT_EQ(m_jtw->getJTWPos(QString::fromStdString(kIdA)), -1);
  EXPECT_TRUE(logged("Quill AutoSaving " + kIdA));
}

TEST_F(JtwTick, IdleFilesThatAreNotRunningExamsOrNotSessionsAreDeletedWithoutARequest) {
  const std::string sealedJunk = [&] {
    std::string sealed;
    common::getStrTranscode("{not json", keys().sessionFileKey, true, sealed);
    return sealed;
  }();
  struct Case {
    const char* what;
    std::string content;  // empty: a session file in state `stt`
    int stt;
    bool errorLine;
  };
  const Case cases[] = {
      {"practice", "", 110, false},        {"finished", "", 130, false},
      {"logged in", "", 101, false},       {"empty file", "\x01", 0, false},
      {"not an envelope", "hello", 0, true}, {"torn envelope", "QUJDREVGR0hJSktMTU5PUFFSU1Q", 0, true},
      {"envelope around bad JSON", sealedJunk, 0, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearLines();
    char idle[40], active[40];
    std::snprintf(idle, sizeof idle, "11111111-2222-3333-4444-%012d", n++);
    std::snprintf(active, sizeof active, "11111111-2222-3333-4444-%012d", n++);
    for (const auto& [id, age] : {std::pair<std::string, int>{idle, 900}, std::pair<std::string, int>{active, 10}}) {
      if (c.content.empty())
        writeSession(id, c.stt, age);
      else {
        testsupport::writeFile(m_root->sessionPath(id), c.content == "\x01" ? std::string() : c.content);
        setAge(m_root->sessionPath(id), age);
      }
    }
    tick();
    EXPECT_FALSE(exists(m_root->sessionPath(idle)));
    EXPECT_TRUE(exists(m_root->sessionPath(active)));
    EXPECT_EQ(logged("Quill jtwTimer error processing " + std::string(idle)), c.errorLine);
    EXPECT_FALSE(m_kmod.state().jtwTickRunning);
  }
  EXPECT_TRUE(requests("C2").empty());
}

TEST_F(JtwTick, EntriesThatAreNotSessionFilesAreNeverTouched) {
  const std::string folder = m_root->webRoot() + "/tmp/jtsess/";
  const std::vector<std::string> names = {"report.txt", "{" + kIdA + "}", kIdA + ".lock", kIdA + "0"};
  for (const std::string& name : names) {
    testsupport::writeFile(folder + name, "x");
    setAge(folder + name, 5000);
  }
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + kIdB)));
  tick();
  for (const std::string& name : names) EXPECT_TRUE(exists(folder + name)) << name;
  EXPECT_TRUE(exists(folder + kIdB));
  EXPECT_FALSE(logged("error processing"));
}

TEST_F(JtwTick, UpperCaseSessionNamesAreSessionsToo) {
  std::string upper = kIdA;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  writeSession(upper, 130, 901);
  tick();
  EXPECT_FALSE(exists(m_root->sessionPath(upper)));
}

TEST_F(JtwTick, ServerDownCostsThreePostsAndLeavesTheNextIdleFileForTheNextTick) {
  writeSession(kIdA, 120, 10);
  writeSession(kIdB, 120, 10);
  tick();
  ASSERT_EQ(m_jtw->getJTWPos(QString::fromStdString(kIdB)), 1);
  setAge(m_root->sessionPath(kIdA), 1000);
  setAge(m_root->sessionPath(kIdB), 1000);
  const QDateTime bWritten = QFileInfo(QString::fromStdString(m_root->sessionPath(kIdB))).lastModified();
  fault("mod=save&kind=status&code=503&count=3");
  std::vector<std::chrono::milliseconds> pauses;
  m_jtw->setPause([&pauses](std::chrono::milliseconds time) { pauses.push_back(time); });

  tick();
  json::array saves = requests("C2");
  EXPECT_EQ(saves.size(), 3u);
  EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(3, std::chrono::milliseconds(100)));  // the last try too
  for (const json::value& save : saves) EXPECT_EQ(save.at("status").as_int64(), 503);
  EXPECT_TRUE(exists(m_root->sessionPath(kIdA)));
  EXPECT_TRUE(exists(m_root->sessionPath(kIdB)));
  EXPECT_EQ(QFileInfo(QString::fromStdString(m_root->sessionPath(kIdB))).lastModified(), bWritten);
  EXPECT_EQ(m_jtw->getJTWPos(QString::fromStdString(kIdA)), -1);
  EXPECT_EQ(m_jtw->getJTWPos(QString::fromStdString(kIdB)), -1);  // its entry cleared all the same
  EXPECT_FALSE(logged("AutoSaving " + kIdB));

  tick();  // the server is back
  saves = requests("C2");
  ASSERT_EQ(saves.size(), 5u);
  EXPECT_EQ(saves[3].at("status").as_int64(), 200);
  EXPECT_EQ(saves[4].at("status").as_int64(), 200);
  EXPECT_FALSE(exists(m_root->sessionPath(kIdA)));
  EXPECT_FALSE(exists(m_root->sessionPath(kIdB)));
}

// A request that holds a session's lock keeps the tick away from that file: it is not removed,
// and answers handed on already are not posted again; the first tick after the request removes it
// with its lock file.
TEST_F(JtwTick, ASessionHeldByARequestIsLeftForALaterTick) {
  writeSession(kIdA, 110, 950);  // idle practice: only removed
  writeSession(kIdB, 120, 950);  // idle running exam: posted, then removed
  const std::string a = m_root->sessionPath(kIdA);
  const std::string b = m_root->sessionPath(kIdB);
  {
    webexec::SessionLock requestA;
    webexec::SessionLock requestB;
    ASSERT_TRUE(requestA.acquire(a + ".lock", 0));
    ASSERT_TRUE(requestB.acquire(b + ".lock", 0));
    tick();
    tick();
    for (const std::string& file : {a, a + ".lock", b, b + ".lock"}) EXPECT_TRUE(exists(file)) << file;
    EXPECT_EQ(requests("C2").size(), 1u);
  }
  tick();
  for (const std::string& file : {a, a + ".lock", b, b + ".lock"}) EXPECT_FALSE(exists(file)) << file;
  EXPECT_EQ(requests("C2").size(), 1u);
}

// An idle exam whose ticket's result has left already (finished in another session, posted or
// kept for a resend) is stale: removed without an upload, with a log line.
TEST_F(JtwTick, AnIdleExamOfATicketWhoseResultHasLeftIsRemovedNotUploaded) {
  const struct {
    const char* what;
    std::optional<common::ResultFate> fate;
    bool uploaded;
  } cases[] = {{"result posted", common::ResultFate::Posted, false},
               {"result kept for a resend", common::ResultFate::Kept, false},
               {"no result yet", std::nullopt, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clearLines();
    QDir(QString::fromStdString(common::resultFateFolder(m_root->webRoot()))).removeRecursively();
    if (c.fate) {
      ASSERT_TRUE(common::storeResultFate(m_root->webRoot(), m_ticket, *c.fate));
    }
    const std::size_t before = requests("C2").size();
    writeSession(kIdA, 120, 950);
    tick();
    EXPECT_EQ(requests("C2").size() - before, c.uploaded ? 1u : 0u);
    EXPECT_FALSE(exists(m_root->sessionPath(kIdA)));
    EXPECT_FALSE(exists(m_root->sessionPath(kIdA) + ".lock"));
    EXPECT_EQ(logged("Quill AutoSave skipped for " + kIdA), !c.uploaded);
  }
}

TEST_F(JtwTick, RefusedAutoSaveDeletesTheFileButKeepsTheUploadAndIsNotResent) {
  writeSession(kIdA, 120, 950);
  fault("mod=save&kind=word&word=busy&count=3");
  tick();
  EXPECT_EQ(requests("C2").size(), 3u);
  EXPECT_FALSE(exists(m_root->sessionPath(kIdA)));

  const QString folder = QString::fromStdString(common::unsentResultFolder(m_root->webRoot()));
  const QStringList kept = QDir(folder).entryList(QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  std::string sealed = testsupport::readFile((folder + "/" + kept[0]).toStdString());
  std::string plain;
  ASSERT_TRUE(common::getStrTranscode(sealed, keys().sessionFileKey, false, plain));
  const json::object upload = json::parse(plain).as_object();
  EXPECT_EQ(upload.at("param").as_string(), m_ticket);
  EXPECT_EQ(upload.at("reply").as_string(), "busy");
  EXPECT_EQ(json::parse(upload.at("load").as_string()).at("1").at("hit").as_int64(), 2);
  EXPECT_TRUE(logged("refused"));

  tick();
  EXPECT_TRUE(requests("C6").empty());
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

TEST_F(JtwTick, ARefusedAutoSaveThatCannotBeKeptLeavesTheSessionFile) {
  testsupport::writeFile(common::unsentResultFolder(m_root->webRoot()), "not a folder");
  writeSession(kIdA, 120, 950);
  fault("mod=save&kind=word&word=busy&count=3");
  tick();
  EXPECT_EQ(requests("C2").size(), 3u);
  EXPECT_TRUE(exists(m_root->sessionPath(kIdA)));
  EXPECT_TRUE(logged("upload not kept"));

  // Later ticks only try to keep it again: the refused upload is not posted once more.
  tick();
  EXPECT_EQ(requests("C2").size(), 3u);
  EXPECT_TRUE(exists(m_root->sessionPath(kIdA)));
  const std::string folder = common::unsentResultFolder(m_root->webRoot());
  std::remove(folder.c_str());
  tick();
  EXPECT_EQ(requests("C2").size(), 3u);
  EXPECT_FALSE(exists(m_root->sessionPath(kIdA)));
  EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files).size(), 1);
}

TEST_F(JtwTick, TheHundredAndFirstActiveSessionGrowsTheTableByTen) {
  std::string last;
  for (int i = 0; i < 101; ++i) {
    char id[40];
    std::snprintf(id, sizeof id, "00000000-0000-0000-0000-%012d", i);
    writeSession(last = id, 101, 30);
  }
  tick();
  EXPECT_EQ(m_jtw->getJTWCount(), 110);
  EXPECT_EQ(m_jtw->getJTWPos(QString::fromStdString(last)), 100);
  EXPECT_EQ(m_jtw->getJTWStt(100), 101);
  EXPECT_EQ(m_jtw->getJTWStt(101), 0);
  EXPECT_TRUE(logged("JTW slot increased"));
}

TEST_F(JtwTick, AnUnchangedActiveFileIsNotReadAgainUntilItChanges) {
  writeSession(kIdA, 120, 30);
  tick();
  const QString file = QString::fromStdString(m_root->sessionPath(kIdA));
  const QDateTime written = QFileInfo(file).lastModified();
  // Broken content under the same time: a tick that read it would log and leave the entry alone.
  testsupport::writeFile(m_root->sessionPath(kIdA), "broken");
  {
    QFile handle(file);
    ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
    ASSERT_TRUE(handle.setFileTime(written, QFileDevice::FileModificationTime));
  }
  tick();
  EXPECT_FALSE(logged("error processing"));
  EXPECT_EQ(m_jtw->getJTWStt(0), 120);

  setAge(m_root->sessionPath(kIdA), 20);  // the CGI programs touched it
  tick();
  EXPECT_TRUE(logged("Quill jtwTimer error processing " + kIdA));
}

TEST_F(JtwTick, WebExecutorOffOrSwitchingLeavesSessionFilesButSweepsAndExpires) {
  struct State {
    const char* what;
    bool checked;
    bool enabled;
  };
  for (const State& state : {State{"off", false, true}, State{"switching", true, false}}) {
    SCOPED_TRACE(state.what);
    p80().checked = true;
    p80().enabled = true;
    writeSession(kIdA, 120, 10);
    tick();
    ASSERT_EQ(m_jtw->getJTWPos(QString::fromStdString(kIdA)), 0);

    p80().checked = state.checked;
    p80().enabled = state.enabled;
    QFile::remove(QString::fromStdString(m_root->sessionPath(kIdA)));  // removed by a CGI program
    writeSession(kIdB, 120, 2000);
    const std::string cached = m_root->webRoot() + "/tmp/jtcache/old.png";
    testsupport::writeFile(cached, "x");
    setAge(cached, 8000);
    tick();
    EXPECT_EQ(m_jtw->getJTWPos(QString::fromStdString(kIdA)), -1);
    EXPECT_TRUE(exists(m_root->sessionPath(kIdB)));
    EXPECT_FALSE(exists(cached));
    EXPECT_TRUE(requests("C2").empty());
    QFile::remove(QString::fromStdString(m_root->sessionPath(kIdB)));
  }
}

TEST_F(JtwTick, AnErrorEndsTheTickAfterSettlingTheFileAtHand) {
  json::object noState = session(120, m_soal);
  noState.erase("stt");
  json::object noTicket = session(120, m_soal);
  noTicket.erase("tiket");
  json::object unwalkable = session(120, R"({"prefix":{"stt":0,"fin":0,"hop":1,"waktu":60},"infix":{"q1":{}}})");
  struct Case {
    const char* what;
    json::object first;
  };
  for (const Case& c : {Case{"session without stt", noState}, Case{"running exam without a ticket", noTicket},
                        Case{"question without opt", unwalkable}}) {
    SCOPED_TRACE(c.what);
    writeSessionObject(kIdA, c.first, 1000);
    writeSession(kIdB, 130, 1000);
    const int gone = m_jtw->appendJTW("ffffffff-0000-0000-0000-000000000000");
    m_jtw->slotAt(gone).stt = 101;

    tick();
    EXPECT_FALSE(exists(m_root->sessionPath(kIdA)));  // settled before the tick ended
    EXPECT_TRUE(exists(m_root->sessionPath(kIdB)));   // not reached
    EXPECT_EQ(m_jtw->getJTWStt(gone), 101);           // the sweep did not run
    EXPECT_FALSE(m_kmod.state().jtwTickRunning);
    EXPECT_TRUE(logged("Exception"));
    EXPECT_TRUE(requests("C2").empty());

    tick();  // the next tick starts afresh
    EXPECT_FALSE(exists(m_root->sessionPath(kIdB)));
    EXPECT_EQ(m_jtw->getJTWStt(gone), 0);
  }
}

TEST_F(JtwTick, ATickThatFindsTheFlagSetDoesNothing) {
  const std::string cached = m_root->webRoot() + "/tmp/jtcache/old.png";
  testsupport::writeFile(cached, "x");
  setAge(cached, 8000);
  m_kmod.state().jtwTickRunning = true;
  tick();
  EXPECT_TRUE(exists(cached));
  m_kmod.state().jtwTickRunning = false;
  tick();
  EXPECT_FALSE(exists(cached));
}

TEST_F(JtwTick, AKeptResultIsResentOnceAndRemovedAfterOk) {
  p80().checked = false;  // the resend runs with the web executor off as well
  common::UnsentResult result;
  result.idPusat = 12;
  result.tiket = m_ticket;
  result.payload = R"({"prefix":{"stt":1,"fin":1,"hop":2,"waktu":0},"1":{"hit":1}})";
  result.res = "1,0,0,0,0,0,0,0,0,0,0,0";
  result.idLogin = "P0001";
  ASSERT_TRUE(common::keepUnsentResult(m_root->webRoot(), keys().sessionFileKey, result));
  const QDir folder(QString::fromStdString(common::unsentResultFolder(m_root->webRoot())));

  tick();
  json::array posts = requests("C6");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_TRUE(posts[0].at("tokenOk").as_bool());
  EXPECT_EQ(posts[0].at("query").at("idx").as_string(), "12");
  EXPECT_EQ(posts[0].at("query").at("res").as_string(), result.res);
  EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(logged("jtwResend"));
  tick();
  EXPECT_EQ(requests("C6").size(), 1u);
}

TEST_F(JtwTick, AFailedResendWaitsAMinuteBeforeItsNextTry) {
  qint64 offset = 0;
  m_jtw->setClock([&offset] { return QDateTime::currentSecsSinceEpoch() + offset; });
  common::UnsentResult result;
  result.idPusat = 12;
  result.tiket = m_ticket;
  result.payload = R"({"prefix":{"stt":1,"fin":1,"hop":2,"waktu":0}})";
  result.res = "0,0,0,0,0,0,0,0,0,0,0,0";
  ASSERT_TRUE(common::keepUnsentResult(m_root->webRoot(), keys().sessionFileKey, result));
  const QDir folder(QString::fromStdString(common::unsentResultFolder(m_root->webRoot())));
  fault("mod=save&kind=status&code=503&count=1");

  tick();
  EXPECT_EQ(requests("C6").size(), 1u);
  EXPECT_EQ(folder.entryList(QDir::Files).size(), 1);
  tick();
  offset = 58;
  tick();
  EXPECT_EQ(requests("C6").size(), 1u);  // one request for a down server, not one per tick

  offset = 61;
  tick();
  EXPECT_EQ(requests("C6").size(), 2u);
  EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty());
}


// A question set whose head value "fin" is an empty text cannot give a save payload. Its answers
// are kept sealed as .unc before the file goes; while they cannot be kept, the file stays.
TEST_F(JtwTick, AnIdleExamWhoseUploadCannotBeBuiltIsKeptBeforeItsFileGoes) {
  json::value soal = json::parse(m_soal);
  soal.as_object()["prefix"].as_object()["fin"] = "";
  const std::string soalText = json::serialize(soal);
  writeSessionObject(kIdA, session(120, soalText), 950);
  const std::string unsent = common::unsentResultFolder(m_root->webRoot());
  testsupport::writeFile(unsent, "not a folder");

  tick();
  EXPECT_TRUE(exists(m_root->sessionPath(kIdA)));
  EXPECT_TRUE(logged("answers not kept, session file left"));
  EXPECT_FALSE(m_kmod.state().jtwTickRunning);

  std::remove(unsent.c_str());
  tick();
  EXPECT_FALSE(exists(m_root->sessionPath(kIdA)));
  const QStringList kept = keptFiles();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_TRUE(kept[0].endsWith(".unc"));
  common::UncountedExam exam;
  ASSERT_TRUE(common::readUncountedExam(keptText(kept[0]), keys().sessionFileKey, exam));
  EXPECT_EQ(exam.soal, soalText);  // the answers, whole
  EXPECT_EQ(exam.tiket, m_ticket);
  EXPECT_EQ(exam.idLogin, "P0001");
  EXPECT_EQ(exam.idPusat, 12);
  EXPECT_NE(exam.reason.find("fin"), std::string::npos) << exam.reason;
  EXPECT_TRUE(requests("C2").empty());
}

// An upload the server took ("ok") is not posted again while its file cannot be deleted; a file
// written since is a new upload.
TEST_F(JtwTick, AnAcceptedUploadWhoseFileCannotBeDeletedIsPostedOnce) {
  writeSession(kIdA, 120, 950);
  {
    UndeletableEntries hold(m_root->webRoot() + "/tmp/jtsess");
    if (!hold.held()) GTEST_SKIP() << "the session folder cannot be made undeletable here";
    tick();
    tick();
    tick();
    EXPECT_EQ(requests("C2").size(), 1u);
    EXPECT_TRUE(exists(m_root->sessionPath(kIdA)));

    setAge(m_root->sessionPath(kIdA), 940);  // the participant came back and went idle again
    tick();
    tick();
    EXPECT_EQ(requests("C2").size(), 2u);
  }
  tick();
  EXPECT_FALSE(exists(m_root->sessionPath(kIdA)));
  EXPECT_EQ(requests("C2").size(), 2u);
}

// A reply longer than an upload's reply can be is a failed try, not a refusal: the file waits for
// a later tick and nothing is kept.
TEST_F(JtwTick, AnOverlongReplyToAnAutoSaveIsAFailedTry) {
  const std::string body(common::kUploadReplyLimit + 1, 'x');
  const std::string overlong = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  common::testing::TestHttpServer server({overlong, overlong, overlong});
  m_kmod.state().serverPort = QString::number(server.port());
  writeSession(kIdA, 120, 950);
  tick();
  EXPECT_EQ(server.requests().size(), 3u);
  EXPECT_TRUE(exists(m_root->sessionPath(kIdA)));
  EXPECT_TRUE(keptFiles().isEmpty());
  EXPECT_TRUE(logged("body limit exceeded"));
}

// A site exam server that accepts and never answers: while the tick's upload waits, discovery is
// answered within a second and queued events run, a second tick does not start, and the close
// ends the wait at once with the session file kept for a later run.
TEST_F(JtwTick, ASilentServerHoldsNeitherTheEventLoopNorTheClose) {
  common::testing::TestHttpServer silent({""});
  m_kmod.state().serverPort = QString::number(silent.port());
  writeSession(kIdA, 120, 950);

  const quint16 discoveryPort = console::testing::freeUdpPort();
  QStringList shown;
  QPointer<console::TTrdAutoSrv> responder = new console::TTrdAutoSrv(
      "192.168.1.10", [&shown](const QString& ip) { shown << ip; }, discoveryPort, [](const QString&) {});
  ASSERT_TRUE(console::testing::waitUntilHeld(discoveryPort));

  m_jtw->tmrJTWTimer();
  QElapsedTimer clock;
  clock.start();
  console::testing::pumpEventsUntil([&] { return !silent.requests().empty(); }, 5000);
  ASSERT_EQ(silent.requests().size(), 1u);
  ASSERT_TRUE(m_jtw->tickRunning());

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    console::testing::UdpClient client;
    ASSERT_TRUE(client.bound);
    clock.restart();
    ASSERT_TRUE(client.send("AutoSrv", discoveryPort));
    const std::optional<QByteArray> answer = client.receive(1000);
    ASSERT_TRUE(answer) << "discovery unanswered while the upload waits";
    EXPECT_EQ(*answer, QByteArray("192.168.1.10"));
    EXPECT_LT(clock.elapsed(), 1000);

    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    clock.restart();
    console::testing::pumpEventsUntil([&] { return ran; }, 1000);
    EXPECT_TRUE(ran);
    EXPECT_LT(clock.elapsed(), 500);

    m_jtw->tmrJTWTimer();  // the flag is set: no second tick
    EXPECT_TRUE(m_kmod.state().jtwTickRunning);
  }
  EXPECT_EQ(shown.size(), 3);
  EXPECT_EQ(silent.requests().size(), 1u);

  clock.restart();
  m_jtw->stopForClose();
  EXPECT_LT(clock.elapsed(), 3000);
  EXPECT_FALSE(m_jtw->tickRunning());
  EXPECT_FALSE(m_kmod.state().jtwTickRunning);
  EXPECT_FALSE(m_jtw->tmrJTW.isActive());
  EXPECT_TRUE(exists(m_root->sessionPath(kIdA)));
  EXPECT_TRUE(keptFiles().isEmpty());

  responder->terminateResponder();
  clock.restart();
  while (responder && clock.elapsed() < 3000) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_FALSE(responder);
}

}  // namespace
}  // namespace jtwtest
