// Builds the batch script and waits for its flag file.
#include "console/core/batch_file.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

namespace console {
namespace {

// Inside double quotes the shell still gives \ $ ` and " a meaning; escape them so that any
// folder name reaches `echo` unchanged.
QByteArray doubleQuoted(const QString& text) {
  QByteArray quoted = "\"";
  for (char c : text.toUtf8()) {
    if (c == '\\' || c == '$' || c == '`' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

QByteArray batchScript(const QString& command, const QString& flagPath) {
  return "#!/bin/sh\n" + command.toUtf8() + "\n" + "echo 1 > " + doubleQuoted(flagPath) + "\n";
}

int waitForFlag(const QString& flagPath, int cycleMs, int maxCycles) {
  int cycles = 0;
  do {
    QThread::msleep(static_cast<unsigned long>(cycleMs));
    ++cycles;
    QCoreApplication::processEvents();
  } while (!QFileInfo::exists(flagPath) && cycles < maxCycles);
  return cycles;
}

}  // namespace console
