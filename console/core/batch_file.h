// The batch file of runBatch and the wait for its flag file.
#pragma once

#include <QByteArray>
#include <QString>

namespace console {

// The three lines of the batch file: the interpreter line, the command as given, and the line
// that creates the flag file once the command has finished. Each line ends in LF (a shell
// script; a CR would become part of the command's last argument).
QByteArray batchScript(const QString& command, const QString& flagPath);

// Waits in cycles: sleep cycleMs, count the cycle, let the application process its pending
// events; stops once the flag file exists or maxCycles have passed. Returns the cycles counted.
int waitForFlag(const QString& flagPath, int cycleMs, int maxCycles);

}  // namespace console
