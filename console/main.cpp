// ovl4_quill: the console's main block: the main window first, then the hidden monitor window,
// then the event loop until the main window closes (also when a signal asks the program to end).
#include <QApplication>
#include <QDateTime>
#include <QSocketNotifier>

#include "console/core/jtw_mod.h"
#include "console/core/kmod.h"
#include "console/ui/message_box_prompter.h"
#include "console/ui/tf_mon80.h"
#include "console/ui/tf_utama.h"
#include "platform/end_signal.h"

namespace {

console::MonitorSources monitorSources(console::TF_Utama& window) {
  console::TKMod& kmod = *window.KMod;
  console::MonitorSources sources;
  sources.table = &kmod.jtwMod->shownSlots();
  sources.state = &kmod.state();
  sources.sizeStr = [&kmod](qint64 bytes) { return kmod.getSizeStr(bytes); };
  sources.log = [&kmod](const QString& line) { kmod.doLog(line); };
  sources.now = [] { return QDateTime::currentDateTime(); };
  return sources;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Ovela Quill"));

  console::MessageBoxPrompter prompter;
  console::TF_Utama F_Utama(prompter);
  prompter.setParent(&F_Utama);
  prompter.setLog([&F_Utama](const QString& line) { F_Utama.KMod->doLog(line); });
  // Declared after the main window, so it goes first; it never keeps the program running.
  console::TF_Mon80 F_Mon80(monitorSources(F_Utama));
  F_Mon80.setAttribute(Qt::WA_QuitOnClose, false);
  F_Utama.setMonitorWindow(&F_Mon80);

  // SIGINT, SIGTERM and SIGHUP close the main window the way the operator would.
  const int endSignals = platform::endSignalFd();
  if (endSignals >= 0) {
    auto* notifier = new QSocketNotifier(endSignals, QSocketNotifier::Read, &F_Utama);
    QObject::connect(notifier, &QSocketNotifier::activated, &F_Utama, [&F_Utama] {
      platform::drainEndSignals();
      F_Utama.closeOnSignal();
    });
  }
  F_Utama.show();
  return QApplication::exec();
}
