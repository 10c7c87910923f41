// Times the session timer's tick over 1,000 active session files, each holding a 190 KB question
// set: the median tick when none changed (nothing is read), and the time per file when all did.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <boost/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/sample_question_set.h"
#include "bench/support/spawn_cgi.h"
#include "common/envelope.h"
#include "common/file.h"
#include "common/keys.h"
#include "common/profile.h"
#include "console/core/jtw_mod.h"
#include "console/core/kmod.h"

namespace {

using benchsupport::median;

// This is not constexpr because main overrides it from the second argument.
int kSessions = 1000;  // the second argument changes it
constexpr std::size_t kQuestionSetBytes = 190 * 1024;

// WaitForMoreEvents blocks between events instead of spinning. The loop therefore needs some event
// to arrive after the tick's thread finishes, so that tickRunning() can be read again.
double timeTick(console::TjtwMod& jtw) {
  const auto start = std::chrono::steady_clock::now();
  jtw.tmrJTWTimer();  // the tick runs on its own thread: its end is the measure
  while (jtw.tickRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// setFileTime needs an open file, hence ReadWrite. Files that fail to open keep their old time
// without any message.
void setAllTimes(const QStringList& files, const QDateTime& when) {
  for (const QString& file : files) {
    QFile handle(file);
    if (handle.open(QIODevice::ReadWrite)) handle.setFileTime(when, QFileDevice::FileModificationTime);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  if (argc > 2) kSessions = std::max(1, std::atoi(argv[2]));
  common::profile().console = true;
  // Log lines are discarded, so writing them is not part of any tick's time.
  common::profile().logSink = [](const std::string&) {};

  QTemporaryDir root;
  const QString folder = root.path() + "/";
  QDir().mkpath(folder + "jtweb/tmp/jtsess");
  QDir().mkpath(folder + "jtweb/tmp/jtcache");
  const std::string key = common::defaultEnvelopeKeys().sessionFileKey;

  // One session record per file, each with its own question set text of about 190 KB.
  const std::string soal = benchsupport::makeSampleQuestionSet(kQuestionSetBytes);
  QStringList files;
  std::size_t fileBytes = 0;
  for (int i = 0; i < kSessions; ++i) {
    char id[40];
    // The id is the hex of i, then i padded to 12 digits. For i = 26 it is
    // "0000001a-0000-4000-8000-000000000026", 36 characters plus the terminator, which fits in 40.
    std::snprintf(id, sizeof id, "%08x-0000-4000-8000-%012d", i, i);
    boost::json::object session = {{"hasil", ""}, {"id_sess", ""}, {"id_login", "P" + std::to_string(i)},
                                   {"id_pusat", 1}, {"id_peserta", i}, {"ip_addr", "10.0.0.1"},
                                   {"kdata", ""}, {"mpel", ""}, {"nama", "Peserta"},
                                   {"rsm_csum", ""}, {"rsm_idx", ""}, {"rsm_pair", ""},
                                   {"rsm_tiket", ""}, {"rsm_soal", ""}, {"soal", soal},
                                   {"stt", 120}, {"tfin", 0}, {"tiket", "T" + std::to_string(i)}};
    std::string sealed;
    common::getStrTranscode(boost::json::serialize(session), key, true, sealed);
    const QString file = folder + "jtweb/tmp/jtsess/" + id;
    common::writeFileWhole(file.toStdString(), sealed);
    // Only the last file's size is kept; the files differ only by a few characters of their ids
    // and numbers.
    fileBytes = sealed.size();
    files << file;
  }

  console::TKMod kmod;
  kmod.setConsoleFolder(folder);
  kmod.state().webExecutor.checked = true;
  console::TjtwMod jtw(kmod);
  // The module's own timer is stopped, so only ticks started by timeTick run and get measured.
  jtw.tmrJTW.stop();

  // Each changed round moves the time on by 2 s. Every file's modification time then differs from
  // the one the previous tick saw.
  QDateTime written = QDateTime::currentDateTime().addSecs(-60);
  setAllTimes(files, written);
  const double firstMs = timeTick(jtw);  // every file is new to the table

  std::vector<double> unchanged;
  // Nothing is touched between these ticks, so every file's time still matches its entry.
  for (int i = 0; i < runs; ++i) unchanged.push_back(timeTick(jtw));

  std::vector<double> changed;
  for (int i = 0; i < 5; ++i) {
    written = written.addSecs(2);
    setAllTimes(files, written);
    changed.push_back(timeTick(jtw));
  }

  int filled = 0;
  // This counts entries whose stt is non-zero. The exit code is 1 unless each session file got
  // one.
  for (int i = 0; i < jtw.getJTWCount(); ++i) filled += jtw.getJTWStt(i) != 0;
  std::printf("session files: %d of %zu bytes (question set %zu bytes); entries in use: %d\n", kSessions, fileBytes,
              soal.size(), filled);
  std::printf("first tick (all new): %.1f ms\n", firstMs);
  std::printf("tick, none changed: median %.2f ms over %d ticks (goal < 20 ms)\n", median(unchanged), runs);
  std::printf("tick, all changed: median %.1f ms, %.3f ms per changed file (goal < 2 ms)\n", median(changed),
              median(changed) / kSessions);
  return filled == kSessions ? 0 : 1;
}
