// The web executor module's part in the per-client connection cap: loaded for the web port, as
// the operator's settings set it, before doIdent starts lighttpd.
#include <string>

#include "console/core/client_cap.h"
#include "console/core/jtw_mod.h"

namespace console {

void TjtwMod::setClientCap(int port, const ServerConfigEntries& operatorEntries) {
  std::string problem;
  const int cap = clientConnectionCap(operatorEntries, problem);
  if (!problem.empty())
    doLog(QString::fromStdString("Quill doIdent: " + problem + ", the cap stays " + std::to_string(cap)));
  // lighttpd serves without the cap all the same; the log says why it is missing.
  if (QString error; !m_clientCap.set(port, cap, error))
    doLog(QString("Quill doIdent: no cap on the connections per client address: ") + error);
}

}  // namespace console
