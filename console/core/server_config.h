// The lighttpd configuration that the console writes when it switches the web executor on.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace console {

// The whole srv.conf text: the fixed lines, then one "key = value" line per entry of the
// operator's httpd section, each line ended by CR LF. `consoleFolder` ends with a separator;
// backslashes in it become forward slashes. Nothing that could start another directive is
// written: throws common::LineValueError for a folder with a control character or a double quote,
// std::invalid_argument for an entry that httpdEntryProblem refuses.
std::string buildServerConfig(const std::string& consoleFolder, int port,
                              const std::vector<std::pair<std::string, std::string>>& httpdEntries);

}  // namespace console
