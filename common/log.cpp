// The debug log: every line is masked for secrets, then goes to the profile's sink or, in the
// CGI programs, to the external viewer window with the process's run id in front.
#include "common/log.h"

#include "common/profile.h"
#include "common/random.h"
#include "common/text.h"
#include "platform/winmsg.h"

#include <atomic>
#include <cctype>

namespace common {
namespace {

constexpr std::string_view kViewerClass = "TF_VorDebugger";
constexpr std::string_view kViewerCaption = "VorDebugger";
constexpr std::string_view kMask = "***";
constexpr std::string_view kSecretField = "kvalid";
// How long a line may take to be handed to the viewer.
constexpr int kViewerWaitMs = 200;


// True when the field name at `pos` starts a field: at the line's start or after a separator.
bool startsField(std::string_view line, std::size_t pos) {
  if (pos == 0) return true;
  const char before = line[pos - 1];
  return before == '?' || before == '&' || before == ' ' || before == '\t' || before == '"' || before == '{' ||
         before == ',';
}

// Where the secret value that begins at `pos` ends, and whether it is a JSON string.
std::size_t valueEnd(std::string_view line, std::size_t pos, bool json) {
  if (json) {
    for (std::size_t i = pos; i < line.size(); ++i) {
      if (line[i] == '\\') {
        ++i;
        continue;
      }
      if (line[i] == '"') return i;
    }
    return line.size();
  }
  const auto end = line.find_first_of("& \t\r\n#", pos);
  return end == std::string_view::npos ? line.size() : end;
}

}  // namespace

std::string maskSecrets(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  std::size_t pos = 0;
  while (pos < line.size()) {
    const bool fieldHere = pos + kSecretField.size() <= line.size() &&
                           equalsNoCase(line.substr(pos, kSecretField.size()), kSecretField) &&
                           startsField(line, pos);
    if (!fieldHere) {
      out += line[pos++];
      continue;
    }
    std::size_t after = pos + kSecretField.size();
    // Query or form data: kvalid=value. JSON: "kvalid":"value" (blanks allowed around the colon).
    bool json = false;
    std::size_t valueStart = std::string_view::npos;
    if (after < line.size() && line[after] == '=') {
      valueStart = after + 1;
    } else if (after < line.size() && line[after] == '"') {
      std::size_t i = after + 1;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      if (i < line.size() && line[i] == ':') {
        ++i;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i < line.size() && line[i] == '"') {
          json = true;
          valueStart = i + 1;
        }
      }
    }
    if (valueStart == std::string_view::npos) {
      out += line.substr(pos, kSecretField.size());
      pos = after;
      continue;
    }
    const std::size_t end = valueEnd(line, valueStart, json);
    out += line.substr(pos, valueStart - pos);
    out += kMask;
    pos = end;
  }
  return out;
}

const std::string& logRunId() {
  static const std::string id = getRandomStr(10);
  return id;
}

void sendToViewer(const std::string& text, unsigned long long wParam) {
  // A page step never waits on the viewer: the line is handed over without waiting for the
  // viewer's handler, and a viewer that does not even take a line in time (its queue is full)
  // gets nothing more from this process.
  static std::atomic<bool> viewerSlow{false};
  if (viewerSlow.load()) return;
  // The viewer takes the text and one zero byte after it (cbData = length + 1). Sending to the
  // viewer's handle directly costs one connection; no viewer of this user or root means a dropped line.
  std::string data = text;
  data += '\0';
  const auto viewer = platform::winmsg::handleForName(kViewerClass, kViewerCaption);
  const auto result = platform::winmsg::postCopyData(viewer, wParam, 0, data, kViewerWaitMs);
  if (result == platform::winmsg::SendResult::NotAnswered) viewerSlow.store(true);
}

void doLog(const std::string& line) {
  try {
    const std::string masked = maskSecrets(line);
    const Profile& current = profile();
    if (current.logSink) {
      current.logSink(masked);
      return;
    }
    sendToViewer(logRunId() + " " + masked, 0);
  } catch (...) {
    // A debug line must never disturb the work it describes.
  }
}

}  // namespace common
