// The debug log: lines go to the viewer window "TF_VorDebugger"/"VorDebugger" when it exists.
#pragma once

#include <string>
#include <string_view>

namespace common {

// Sends one line through the profile's sink. Secrets (the validation code) are masked first.
void doLog(const std::string& line);

// The CGI sink: the process's run id, a space and the line, to the viewer with wParam 0.
void sendToViewer(const std::string& text, unsigned long long wParam);

// The 10-character run id of this process (made at the first CGI log line).
const std::string& logRunId();

// The line with the value of every `kvalid` field replaced by a mask.
std::string maskSecrets(std::string_view line);

}  // namespace common
