// The DHCP and boot file servers as QProcess children.
#include "console/core/server_process.h"

#include <stdexcept>

namespace console {

QtServerProcess::QtServerProcess() {
  m_process.setStandardInputFile(QProcess::nullDevice());
  m_process.setStandardOutputFile(QProcess::nullDevice());
  m_process.setStandardErrorFile(QProcess::nullDevice());
}

QtServerProcess::~QtServerProcess() {
  // The console leaves a server running only when it is killed itself; a normal close stops
  // both servers first. A QProcess still running here would be killed by its destructor, and
  // that is what the close path wants anyway.
  if (m_process.state() != QProcess::NotRunning) {
    m_process.kill();
    m_process.waitForFinished(1000);
  }
}

void QtServerProcess::start(const QString& program, const QStringList& arguments) {
  if (m_process.state() != QProcess::NotRunning) {
    // An earlier run that ended by itself unnoticed, or one that was just terminated.
    m_process.kill();
    m_process.waitForFinished(1000);
  }
  m_process.start(program, arguments);
  if (!m_process.waitForStarted()) {
    throw std::runtime_error("cannot start " + program.toStdString() + ": " + m_process.errorString().toStdString());
  }
}

bool QtServerProcess::running() {
  if (m_process.state() == QProcess::NotRunning) return false;
  m_process.waitForFinished(0);  // notices (and reaps) a child that has ended
  return m_process.state() != QProcess::NotRunning;
}

void QtServerProcess::terminate() { m_process.kill(); }

}  // namespace console
