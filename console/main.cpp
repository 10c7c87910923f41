// ovl4_quill: the console's main block: the main window first, then the hidden monitor window,
// then the event loop until the main window closes.
#include <QApplication>

#include "console/ui/message_box_prompter.h"
#include "console/ui/tf_utama.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Ovela Quill"));

  console::MessageBoxPrompter prompter;
  console::TF_Utama F_Utama(prompter);
  prompter.setParent(&F_Utama);
  // F_Mon80: created here, hidden, and handed over with F_Utama.setMonitorWindow(...).
  F_Utama.show();
  return QApplication::exec();
}
