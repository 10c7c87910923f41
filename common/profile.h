// Which program the shared helpers run in: the console and the CGI programs differ only in
// the points set here (log texts, where lines go and the console's throttle).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace common {

struct Profile {
  // Console: log lines start with "Quill ", console step numbers and texts; CGI otherwise.
  bool console = false;
  // Where a finished log line goes. Unset: the CGI debug log (run id, viewer window, wParam 0).
  std::function<void(const std::string&)> logSink;
  // Console only: called before and after every GET (the in-flight throttle); unset in CGI.
  std::function<void()> beforeGet;
  std::function<void()> afterGet;
};

// The process's profile; a program sets it up once at start, before any helper runs.
Profile& profile();

// What the helpers' own log lines start with: "Quill " in the console, nothing in CGI.
std::string_view logPrefix();

}  // namespace common
