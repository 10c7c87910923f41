// The per-client connection cap as an nftables table, loaded and removed with nft.
#include "console/core/client_cap.h"

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace console {
namespace {

constexpr int kLargestCap = 65535;
constexpr int kNftWaitMs = 10000;

std::string tableDeclaration(int port) { return "table inet " + clientCapTable(port); }

}  // namespace

int clientConnectionCap(const ServerConfigEntries& operatorEntries, std::string& problem) {
  problem.clear();
  const auto entry = std::find_if(operatorEntries.begin(), operatorEntries.end(),
                                  [](const auto& e) { return e.first == kClientCapDirective; });
  if (entry == operatorEntries.end()) return kDefaultClientConnectionCap;
  const std::string& value = entry->second;
  const bool digits = !value.empty() && value.size() <= 5 &&
                      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits || std::stoi(value) > kLargestCap) {
    problem = std::string(kClientCapDirective) + " = " + value + " is not a whole number from 0 to " +
              std::to_string(kLargestCap);
    return kDefaultClientConnectionCap;
  }
  return std::stoi(value);
}

std::string clientCapTable(int port) { return "ovl4_quill_web_" + std::to_string(port); }

std::string clientCapRuleset(int port, int cap) {
  const std::string table = tableDeclaration(port);
  const std::string match = "tcp dport " + std::to_string(port) + " ct state new add ";
  const std::string over = " ct count over " + std::to_string(cap) + " } counter reject with tcp reset\n";
  // "add" then "delete" empties a table left by an earlier run, in the same transaction as the
  // new one, so there is no moment without the cap. One dynamic set per address family keeps a
  // connection count per client address; an address leaves it when its last connection ends.
  return "add " + table + "\n" + "delete " + table + "\n" + table + " {\n" +
         "  set clients4 { type ipv4_addr; size 65535; flags dynamic; }\n" +
         "  set clients6 { type ipv6_addr; size 65535; flags dynamic; }\n" +
         "  chain input {\n" +
         "    type filter hook input priority filter - 10; policy accept;\n" +
         "    " + match + "@clients4 { ip saddr" + over +
         "    " + match + "@clients6 { ip6 saddr" + over +
         "  }\n}\n";
}

ClientCap::ClientCap() {
  // Debian keeps nft in /usr/sbin, which an operator's PATH may lack.
  m_program = QStandardPaths::findExecutable("nft", {"/usr/sbin", "/sbin"});
  if (m_program.isEmpty()) m_program = QStandardPaths::findExecutable("nft");
  if (m_program.isEmpty()) m_program = "/usr/sbin/nft";  // so that the error names what is missing
}

bool ClientCap::set(int port, int cap, QString& error) {
  if (m_program.isEmpty()) return true;
  if (m_loadedPort != port) {
    QString ignored;  // a table for another port that was never removed; this one matters more
    remove(ignored);
  }
  if (cap == 0) {
    // No cap wanted: a table left for this port by an earlier run must not hold one either.
    m_loadedPort = 0;
    return runNft("add " + tableDeclaration(port) + "\ndelete " + tableDeclaration(port) + "\n", error);
  }
  if (!runNft(clientCapRuleset(port, cap), error)) return false;
  m_loadedPort = port;
  return true;
}

bool ClientCap::remove(QString& error) {
  if (m_program.isEmpty() || m_loadedPort == 0) return true;
  const int port = m_loadedPort;
  m_loadedPort = 0;
  return runNft("delete " + tableDeclaration(port) + "\n", error);
}

bool ClientCap::runNft(const std::string& script, QString& error) {
  QProcess nft;
  nft.setProcessChannelMode(QProcess::MergedChannels);
  nft.start(m_program, {"-f", "-"});
  if (!nft.waitForStarted()) {
    error = m_program + " cannot be started: " + nft.errorString();
    return false;
  }
  nft.write(script.data(), static_cast<qint64>(script.size()));
  nft.closeWriteChannel();
  if (!nft.waitForFinished(kNftWaitMs)) {
    nft.kill();
    nft.waitForFinished(1000);
    error = m_program + " did not finish";
    return false;
  }
  if (nft.exitStatus() != QProcess::NormalExit || nft.exitCode() != 0) {
    error = QString::fromUtf8(nft.readAll()).trimmed().section('\n', 0, 0);
    if (error.isEmpty()) error = m_program + " failed";
    return false;
  }
  return true;
}

}  // namespace console
