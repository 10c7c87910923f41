// Reading a jtproc page reply as the page script does: the count, the script lines, the HTML lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct PageReply {
  bool wellFormed = false;
  std::vector<std::string> script;
  std::vector<std::string> html;
  bool hasScript(const std::string& line) const;
  // The first script line that starts with `prefix` ("" when none).
  std::string scriptStartingWith(const std::string& prefix) const;
};

PageReply parsePageReply(const std::string& body);

// The browser's copy of the question set carried by a `vorOvlObj.pload = "...";` line, after its
// MD5 has been checked; none when the line is missing or the digest does not match.
std::optional<std::string> questionSetOfPload(const PageReply& reply);

}  // namespace testsupport
