// What the console learns from VirtualBox: where its manager is, whether the exam server's
// machine is registered, and the free space where that machine's disk lies.
#pragma once

#include <QString>

namespace console {

class TKMod;

inline const QString kVBoxMachine = QStringLiteral("Ovela Server");

// The manager's path from VirtualBox's own configuration (INSTALL_DIR=, the install folder
// without or with a trailing "/"); empty when there is no such value or no manager there.
QString vboxManagerPath(const QString& configPath = QStringLiteral("/etc/vbox/vbox.cfg"));

// True when a line of `list vms` begins, at its first character, with the machine's name in
// double quotes ("Ovela Server 2" is another machine).
bool listsMachine(const QString& listVmsOutput);

// The disk path of "SATA (0, 0):" in `showvminfo` output, without VirtualBox's " (UUID: ...)"
// tail; empty when there is no such line.
QString diskPathOf(TKMod& kmod, const QString& showVmInfoOutput);

// Free bytes of the file system that holds `path` (the path itself or, when it does not exist,
// its folder); -1 when that cannot be queried.
qint64 freeSpaceAt(const QString& path);

}  // namespace console
