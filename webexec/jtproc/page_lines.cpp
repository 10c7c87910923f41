// Participant lines and the question-set load line.
#include "webexec/jtproc/page_lines.h"

#include "common/base64.h"
#include "common/digest.h"
#include "webexec/jtproc/reply.h"
#include "webexec/shared/session.h"

#include <boost/json/serialize.hpp>

namespace jtproc {

void appendParticipantLines(const webexec::TP80Cli& P80Cli, std::string_view codeMember,
                            std::vector<std::string>& scriptLines) {
  const webexec::SessionRecord& session = P80Cli.record();
  scriptLines.push_back("vorOvlObj.id_login = \"" + getSafeHTML(session.id_login) + "\";");
  scriptLines.push_back("vorOvlObj." + std::string(codeMember) + " = \"" + getSafeHTML(session.kdata) + "\";");
  scriptLines.push_back("vorOvlObj.nama = \"" + getSafeHTML(session.nama) + "\";");
  // A session without a subject list still shows the participant rather than failing the step.
  std::string mpel = session.mpel.get() ? boost::json::serialize(*session.mpel.get()) : std::string("null");
  scriptLines.push_back("vorOvlObj.mpel = " + mpel + ";");
}

std::string ploadLine(std::string_view browserCopy) {
  // Built in one buffer: the copy is often a few hundred kilobytes.
  constexpr std::string_view kLead = "vorOvlObj.pload = \"";
  constexpr std::string_view kTail = "\";";
  const std::string hash = common::getHash(common::kMd5, browserCopy, false);
  std::string line;
  line.reserve(kLead.size() + hash.size() + common::base64EncodedSize(browserCopy.size()) + kTail.size());
  line += kLead;
  line += hash;
  common::base64EncodeAppend(line, browserCopy);
  line += kTail;
  return line;
}

}  // namespace jtproc
