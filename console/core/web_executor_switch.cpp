// Switching the web executor on and off.
#include "console/core/web_executor_switch.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <exception>

#include "console/core/jtw_mod.h"
#include "console/core/kmod.h"
#include "console/core/prompter.h"
#include "console/core/web_executor_box.h"
#include "platform/taskkill/process_table.h"

namespace console {

namespace {

const char* const kServerImage = "lighttpd-jtweb.exe";

// Whether the lighttpd this console started (or, when it started none, any of that name) runs.
bool serverRunning(qint64 startedPid) {
  if (startedPid > 0) {
    std::optional<platform::taskkill::ProcessInfo> process = platform::taskkill::readProcess(static_cast<pid_t>(startedPid));
    return process && process->name == kServerImage;
  }
  for (const auto& process : platform::taskkill::readProcessTable())
    if (process.name == kServerImage) return true;
  return false;
}

// A killed process may take a moment to leave the process table: look for up to a second.
bool serverStillRunning(qint64 startedPid) {
  for (int look = 0; look < 10; ++look) {
    if (!serverRunning(startedPid)) return false;
    QThread::msleep(100);
  }
  return true;
}

const char* const kFetchError = "Tidak dapat menghubungi server Ovela Pengelola atau memulai server Ovela Pelaksana Web";

// What the operator is told when a value may not go into its file.
QString refusalText(const common::LineValueError& refused) {
  QString why;
  switch (refused.fault()) {
    case common::LineValueFault::ControlCharacter: why = "memuat baris baru atau karakter kontrol"; break;
    case common::LineValueFault::TooLong: why = "terlalu panjang"; break;
    case common::LineValueFault::Quote: why = "memuat tanda kutip"; break;
  }
  return QString("Pelaksana Web tidak diaktifkan: nilai %1 untuk %2 %3.")
      .arg(QString::fromStdString(refused.name()), QString::fromStdString(refused.file()), why);
}

// The end of a switch-on, once the fetch has come to `outcome`: the box stays checked only when
// the site configuration was written. An aborted fetch (the console closes) tells nobody.
void finishSwitchOn(WebExecutorBox& box, TjtwMod& jtw, Prompter& prompter, const TjtwMod::IdentOutcome& outcome) {
  if (!outcome.started || !QFileInfo::exists(jtw.identCachePath())) {
    if (outcome.refused)
      prompter.showError("Error", refusalText(*outcome.refused));
    else if (!outcome.aborted)
      prompter.showError("Error", kFetchError);
    box.setChecked(false);
  }
  box.setEnabled(true);
}

// True when the switch goes on after this returns: the fetch runs, and its end enables the box.
bool switchOn(WebExecutorBox& box, TjtwMod& jtw, TKMod& kmod, Prompter& prompter) {
  if (QFileInfo::exists(jtw.identCachePath())) {
    prompter.ask("Peringatan",
                 "Server Pelaksana Web saat ini sedang aktif. Jika Anda ingin menyesuaikan konfigurasi, matikan lalu "
                 "aktifkan kembali pilihan Pelaksana Web",
                 PromptIcon::Warning, PromptButtons::Ok);
    return false;
  }
  if (!kmod.checkPort(box.port())) {
    prompter.showError("Error", QString("Tidak dapat membuka port %1, kemungkinan terdapat program lain yang "
                                        "menggunakan port yang sama")
                                    .arg(box.port()));
    box.setChecked(false);
    return false;
  }
  // The box, the module and the prompter outlive the fetch: the console's close aborts it first.
  jtw.doIdent([&box, &jtw, &kmod, &prompter](const TjtwMod::IdentOutcome& outcome) {
    try {
      finishSwitchOn(box, jtw, prompter, outcome);
    } catch (const std::exception& error) {
      // Run from the event loop, where nothing may escape: the box is usable again all the same.
      kmod.doLog(QString("Quill cbxP80Change Exception: ") + error.what());
      box.setEnabled(true);
    }
  });
  return true;
}

void switchOff(WebExecutorBox& box, TjtwMod& jtw, TKMod& kmod, Prompter& prompter) {
  if (!prompter.confirm("Konfirmasi",
                        "Menonaktifkan fitur ini akan menyebabkan semua peserta berhenti mengikuti ujian. Anda yakin "
                        "ingin menonaktifkan?")) {
    box.setChecked(true);
    return;
  }
  try {
    kmod.runBatch(QString("taskkill /fi \"imagename eq %1\"").arg(kServerImage));
    QCoreApplication::processEvents();
    QThread::msleep(500);
    kmod.runBatch(QString("taskkill /fi \"imagename eq %1\" /f").arg(kServerImage));
    // The files go all the same; the operator's log says when the server could not be stopped.
    // The per-client cap stays as long as the server it guards runs.
    if (serverStillRunning(jtw.startedServerPid()))
      kmod.doLog(QString("Quill cbxP80Change: %1 still runs after taskkill").arg(kServerImage));
    else if (QString error; !jtw.clientCap().remove(error))
      kmod.doLog("Quill cbxP80Change: the cap on connections per client address stays: " + error);
    if (!QFile::remove(jtw.identCachePath()) && QFileInfo::exists(jtw.identCachePath())) return;
    QFile::remove(jtw.serverConfigPath());
  } catch (const std::exception&) {
    // Ignored: the remaining steps are skipped and nothing is shown.
  }
}

}  // namespace

void cbxP80Change(WebExecutorBox& box, TjtwMod& jtw, TKMod& kmod, Prompter& prompter) {
  if (!box.isEnabled()) return;  // a change this handler made itself, or a switch still running
  box.setEnabled(false);
  bool running = false;
  try {
    if (box.isChecked())
      running = switchOn(box, jtw, kmod, prompter);
    else
      switchOff(box, jtw, kmod, prompter);
  } catch (...) {
    box.setEnabled(true);
    throw;
  }
  if (!running) box.setEnabled(true);
}

}  // namespace console
