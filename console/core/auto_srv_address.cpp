// The four-part form check of the auto-relay dialog.
#include "console/core/auto_srv_address.h"

#include <algorithm>

#include "console/core/trim.h"

namespace console {
namespace {

bool isBlankOrControl(QChar c) { return c.unicode() < 33; }

// The number of lines a string list reads from the address with every "." made a line break.
qsizetype dottedPartCount(const QString& address) {
  if (address.isEmpty()) return 0;
  qsizetype count = address.count(QLatin1Char('.')) + 1;
  if (address.endsWith(QLatin1Char('.'))) --count;  // a break at the very end adds no line
  return count;
}

}  // namespace

AutoPAddress checkAutoPAddress(int mode, const std::optional<QString>& chosenItem,
                               const QString& typedText) {
  QString address;
  if (mode == 0) {
    if (!chosenItem) return {{}, kAutoPNoAddress};
    address = *chosenItem;
  } else {
    address = trimControls(typedText);
  }
  if (dottedPartCount(address) != 4 || std::any_of(address.begin(), address.end(), isBlankOrControl)) {
    return {{}, kAutoPBadAddress};
  }
  return {address, {}};
}

}  // namespace console
