// The session record's reset and the path of its file.
#include "webexec/shared/session.h"

namespace webexec {

std::string sessionFilePath(const std::string& webRoot, const std::string& sessionId) {
  return webRoot + "/tmp/jtsess/" + sessionId;
}

void doSessClear(TP80Cli& P80Cli) {
  SessionRecord& record = P80Cli.change();
  std::string kdata = std::move(record.kdata);
  record = SessionRecord{};
  record.kdata = std::move(kdata);
  record.id_pusat = -1;
  record.id_peserta = -1;
}

}  // namespace webexec
