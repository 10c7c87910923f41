// The four-part form check of the auto-relay dialog.
#include "console/core/auto_srv_address.h"

#include <algorithm>

#include "console/core/text_lines.h"
#include "console/core/trim.h"

namespace console {
namespace {

// This covers codes 0 to 32, the blank and every control character below it; DEL and other Unicode
// blanks are not counted.
bool isBlankOrControl(QChar c) { return c.unicode() < 33; }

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
  if (dottedParts(address).size() != 4 || std::any_of(address.begin(), address.end(), isBlankOrControl)) {
    return {{}, kAutoPBadAddress};
  }
  return {address, {}};
}

}  // namespace console
