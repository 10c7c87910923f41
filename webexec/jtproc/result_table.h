// The participant's result table and closing message, as page-script lines, from the result
// record that finishing an exam or practice leaves in the session.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace jtproc {

// Appends the five result lines to `scriptLines`, or nothing (and a log line) when the record
// cannot be shown. `hasil` holds the record's name=value lines; `platform` is the site
// configuration's platform word ("lunmar" selects the Lunmar edition; empty when missing).
void ssdFormatHasil(const std::vector<std::string>& hasil, std::string_view platform,
                    std::vector<std::string>& scriptLines);

}  // namespace jtproc
