// The console's version as the build gives it (shown in the main window's caption).
#pragma once

#include <QString>

namespace console {

inline QString programVersion() { return QStringLiteral(OVL_QUILL_VERSION); }

}  // namespace console
