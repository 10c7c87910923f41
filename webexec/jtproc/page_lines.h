// Script lines that several steps send: the participant lines and the question-set load line.
#pragma once

#include "webexec/shared/session.h"

#include <string>
#include <string_view>
#include <vector>

namespace jtproc {

// id_login, the code line (vorOvlObj.<codeMember>), nama and mpel of the current session.
void appendParticipantLines(const webexec::TP80Cli& P80Cli, std::string_view codeMember, std::vector<std::string>& scriptLines);

// `vorOvlObj.pload = "<md5 hex><base64>";` for the browser's copy of a question set.
std::string ploadLine(std::string_view browserCopy);

}  // namespace jtproc
