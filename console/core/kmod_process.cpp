// TKMod's child programs: runCapture, doKillTask and runBatch.
#include "console/core/kmod.h"

#include "console/core/batch_file.h"
#include "console/core/command_words.h"
#include "platform/process.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>

#include <exception>
#include <stdexcept>

namespace console {

QByteArray TKMod::runCapture(const QString& commandLine) {
  std::vector<std::string> words = splitCommandWords(commandLine.toStdString());
  if (words.empty()) throw std::invalid_argument("empty command line");
  const std::string program = words.front();
  words.erase(words.begin());

  auto child = platform::process::CapturedProcess::start(program, words, m_consoleFolder.toStdString());
  QByteArray output;
  char block[2048];
  while (std::size_t got = child.read(block, sizeof block)) output.append(block, static_cast<qsizetype>(got));
  return output;
}

void TKMod::doKillTask(const QString& programFile) {
  try {
    runCapture("taskkill /IM " + programFile + " /T /F");
  } catch (const std::exception& e) {
    doLog(QStringLiteral("Quill doKillTask Exception: ") + QString::fromUtf8(e.what()));
  }
}

void TKMod::runBatch(const QString& commandLine) {
  const QString folder = m_consoleFolder + "jtweb/tmp/jtsignal/";
  const QString batchPath = folder + "runsrv.bat";
  const QString flagPath = folder + "runsrv.flag";

  // A flag left behind by an earlier call would end this wait before the command has run.
  QFile::remove(flagPath);
  QFile batch(batchPath);
  if (!batch.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error("cannot write " + batchPath.toStdString() + ": " + batch.errorString().toStdString());
  const QByteArray script = batchScript(commandLine, flagPath);
  const bool written = batch.write(script) == script.size();
  batch.close();
  if (!written) {
    QFile::remove(batchPath);
    throw std::runtime_error("cannot write " + batchPath.toStdString());
  }

  pid_t shell = -1;
  try {
    // Commands in the script find the console's own programs (taskkill) first.
    shell = platform::process::startDetached("/bin/sh", {batchPath.toStdString()},
                                             m_consoleFolder.toStdString());
  } catch (const std::exception&) {
    // Not checked on purpose: the wait below simply runs out, as when the command hangs.
  }
  waitForFlag(flagPath, m_batchCycleMs, m_batchMaxCycles);
  // The wait ran out: end the shell alone, so that it cannot write its flag after this call has
  // returned; the command it started goes on running.
  if (shell > 0 && !QFileInfo::exists(flagPath)) ::kill(shell, SIGKILL);
  QFile::remove(flagPath);  // failures ignored: nothing depends on these files afterwards
  QFile::remove(batchPath);
}

}  // namespace console
