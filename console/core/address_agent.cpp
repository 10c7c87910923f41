// Writes, runs and removes the address agent.
#include "console/core/address_agent.h"

#include "console/core/kmod.h"
#include "console/core/run_folder.h"
#include "console/core/trim.h"

namespace console {

QString runAddressAgent(TKMod& kmod, const QByteArray& program) {
  const QString path = kmod.runFolder().writeProgram(QStringLiteral("ovl_agent.exe"), program);
  // The path is wrapped in double quotes so that a run folder whose name contains blanks stays one
  // word when the command line is split.
  const QByteArray output = kmod.runCapture('"' + path + QStringLiteral("\" ip"));
  // The agent's copy is removed as soon as its output has been captured.
  kmod.deleteFileWait(path, 50);
  return trimControls(QString::fromUtf8(output));
}

}  // namespace console
