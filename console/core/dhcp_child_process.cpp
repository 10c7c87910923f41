// QProcess-backed child programs for the DHCP and boot file servers.
#include "console/core/dhcp_child_process.h"

#include <stdexcept>

namespace console {

QtChildProcess::QtChildProcess() {
  m_process.setStandardInputFile(QProcess::nullDevice());
  m_process.setStandardOutputFile(QProcess::nullDevice());
  m_process.setStandardErrorFile(QProcess::nullDevice());
}

QtChildProcess::~QtChildProcess() {
  // The console leaves a server running only when it is killed itself; a normal close stops
  // both servers first. A QProcess still running here would be killed by its destructor, and
  // that is what the close path wants anyway.
  if (m_process.state() != QProcess::NotRunning) {
    m_process.kill();
    m_process.waitForFinished(1000);
  }
}

void QtChildProcess::start(const QString& program, const QStringList& arguments) {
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

bool QtChildProcess::running() {
  if (m_process.state() == QProcess::NotRunning) return false;
  m_process.waitForFinished(0);  // notices (and reaps) a child that has ended
  return m_process.state() != QProcess::NotRunning;
}

void QtChildProcess::terminate() { m_process.kill(); }

}  // namespace console
