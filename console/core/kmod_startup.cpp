// TKMod's creation, the GET throttle, the command-line switch reader and the start-up timer.
#include <QCoreApplication>

#include <chrono>
#include <exception>
#include <mutex>

#include "console/core/dhcp_range.h"
#include "console/core/jtw_mod.h"
#include "console/core/kmod.h"
#include "console/core/prompter.h"
#include "console/core/startup_targets.h"

namespace console {

void TKMod::DataModuleCreate() {
  m_state.serverPort = QStringLiteral("8416");
  inFlight.clear();
  maxInFlight = 30;
  m_arguments = QCoreApplication::instance() ? QCoreApplication::arguments().mid(1) : QStringList();
  tmrInit.setSingleShot(false);
  tmrInit.setInterval(2000);
  connect(&tmrInit, &QTimer::timeout, this, &TKMod::tmrInitTimer, Qt::UniqueConnection);
  // The web executor module; its session timer ticks from now on.
  if (QObject* window = parent()) jtwMod = new TjtwMod(*this, window);
}

void TKMod::DataModuleDestroy() { inFlight.clear(); }

void TKMod::beforeGet() {
  // At most maxInFlight GETs at once; after 35 looks 300 ms apart the GET goes on regardless.
  const auto full = [this] {
    const std::lock_guard<std::mutex> hold(m_inFlightLock);
    return inFlight.size() >= maxInFlight;
  };
  for (int look = 0; look < 35 && full(); ++look) m_pause(std::chrono::milliseconds(300));
  const std::lock_guard<std::mutex> hold(m_inFlightLock);
  inFlight.append(QStringLiteral("1"));
}

void TKMod::afterGet() {
  const std::lock_guard<std::mutex> hold(m_inFlightLock);
  if (!inFlight.isEmpty()) inFlight.removeFirst();
}

bool getParamValues(const QStringList& arguments, const QString& name, QStringList& values) {
  const qsizetype at = arguments.indexOf(name);
  if (at < 0) return false;
  values.clear();
  for (qsizetype j = at + 1; j < arguments.size() && !arguments[j].startsWith(QStringLiteral("--"));
       ++j)
    values.append(arguments[j]);
  return true;
}

bool TKMod::getParamValues(const QString& name, QStringList& values) const {
  return console::getParamValues(m_arguments, name, values);
}

void TKMod::tmrInitTimer() {
  tmrInit.stop();
  if (!m_targets) return;
  // An error in one step ends the run, and the switches after it are not applied. No exception
  // may leave the timer's slot, so the error is shown here, as the class library would show it.
  try {
    applyStartupSwitches(*m_targets);
  } catch (const std::exception& error) {
    m_targets->prompter().showUncaughtError(error);
  }
}

void TKMod::applyStartupSwitches(StartupTargets& window) {
  QStringList values;

  const QString localList = window.getLocalIPList();
  const QStringList local = localList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                                .join('\n')
                                .split('\n', Qt::SkipEmptyParts);
  if (!local.isEmpty()) m_state.serverIP = local.first();

  if (getParamValues(QStringLiteral("--server"), values) && !values.isEmpty()) m_state.serverIP = values[0];

  if (getParamValues(QStringLiteral("--autojt"), values)) window.switchAutoRelayOn();

  if (getParamValues(QStringLiteral("--dhcp"), values)) {
    const QString message = window.prepareDhcp(localList, values);
    if (!message.isEmpty()) {
      window.prompter().showError(QStringLiteral("Konfigurasi DHCP Keliru"), message);
    } else if (getParamValues(QStringLiteral("--pxe"), values)) {
      window.btnPXEClick();
    } else {
      window.btnDHCPClick();
    }
  }

  qint64 number = 0;
  if (getParamValues(QStringLiteral("--port"), values) && !values.isEmpty() &&
      readWholeNumber(values[0], number))
    m_state.serverPort = QString::number(number);

  if (getParamValues(QStringLiteral("--jtweb"), values)) {
    const bool hasPort = !values.isEmpty() && readWholeNumber(values[0], number);
    const int webPort = static_cast<int>(number);
    // The last step: the switch returns while its fetch runs, and finishes by itself once the
    // fetch has ended (files written and lighttpd started, or its error box).
    window.switchWebExecutorOn(hasPort ? &webPort : nullptr);
  }
}

}  // namespace console
