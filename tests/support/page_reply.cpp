// Page reply parsing for tests.
#include "tests/support/page_reply.h"

#include "common/base64.h"
#include "common/digest.h"

#include <cstdlib>

namespace testsupport {

bool PageReply::hasScript(const std::string& line) const {
  for (const auto& s : script) {
    if (s == line) return true;
  }
  return false;
}

std::string PageReply::scriptStartingWith(const std::string& prefix) const {
  for (const auto& s : script) {
    if (s.compare(0, prefix.size(), prefix) == 0) return s;
  }
  return std::string();
}

PageReply parsePageReply(const std::string& body) {
  PageReply reply;
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t cr = body.find('\r', start);
    parts.push_back(body.substr(start, cr == std::string::npos ? std::string::npos : cr - start));
    if (cr == std::string::npos) break;
    start = cr + 1;
  }
  if (parts.empty() || parts[0].empty() || parts[0].find_first_not_of("0123456789") != std::string::npos) return reply;
  std::size_t count = std::strtoul(parts[0].c_str(), nullptr, 10);
  if (count > parts.size() - 1) return reply;
  reply.wellFormed = true;
  reply.script.assign(parts.begin() + 1, parts.begin() + 1 + static_cast<long>(count));
  reply.html.assign(parts.begin() + 1 + static_cast<long>(count), parts.end());
  return reply;
}

std::optional<std::string> questionSetOfPload(const PageReply& reply) {
  const std::string prefix = "vorOvlObj.pload = \"";
  std::string line = reply.scriptStartingWith(prefix);
  if (line.size() < prefix.size() + 32 + 2) return std::nullopt;
  std::string digest = line.substr(prefix.size(), 32);
  std::string copy = common::base64Decode(line.substr(prefix.size() + 32, line.size() - prefix.size() - 32 - 2));
  if (common::getHash(common::kMd5, copy, false) != digest) return std::nullopt;
  return copy;
}

}  // namespace testsupport
