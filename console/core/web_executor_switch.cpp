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

void switchOn(WebExecutorBox& box, TjtwMod& jtw, TKMod& kmod, Prompter& prompter) {
  if (QFileInfo::exists(jtw.identCachePath())) {
    prompter.ask("Peringatan",
                 "Server Pelaksana Web saat ini sedang aktif. Jika Anda ingin menyesuaikan konfigurasi, matikan lalu "
                 "aktifkan kembali pilihan Pelaksana Web",
                 PromptIcon::Warning, PromptButtons::Ok);
    return;
  }
  if (!kmod.checkPort(box.port())) {
    prompter.showError("Error", QString("Tidak dapat membuka port %1, kemungkinan terdapat program lain yang "
                                        "menggunakan port yang sama")
                                    .arg(box.port()));
    box.setChecked(false);
    return;
  }
  if (!jtw.doIdent() || !QFileInfo::exists(jtw.identCachePath())) {
    prompter.showError("Error", "Tidak dapat menghubungi server Ovela Pengelola atau memulai server Ovela Pelaksana Web");
    box.setChecked(false);
  }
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
  if (!box.isEnabled()) return;  // a change this handler made itself
  box.setEnabled(false);
  try {
    if (box.isChecked())
      switchOn(box, jtw, kmod, prompter);
    else
      switchOff(box, jtw, kmod, prompter);
  } catch (...) {
    box.setEnabled(true);
    throw;
  }
  box.setEnabled(true);
}

}  // namespace console
