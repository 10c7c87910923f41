// The cap on the connections one client address may hold to the web executor: a firewall table
// of the console's own (nftables), loaded before lighttpd starts and removed once it is stopped.
// The kernel counts every connection it accepted, so a client that sends its request head a line
// at a time is capped as well as any other (lighttpd sees a request only once its head is whole).
#pragma once

#include <QString>

#include <string>

#include "console/core/server_limits.h"

namespace console {

inline constexpr int kDefaultClientConnectionCap = 32;
// The operator sets the cap in section [httpd] under mod_evasive's name for it (Debian's lighttpd
// has no mod_evasive, and ignores the line); 0 means no cap, as it does there.
inline constexpr char kClientCapDirective[] = "evasive.max-conns-per-ip";

// The cap the operator's entries give, else the default. A value that is not a whole number from
// 0 to 65535 leaves the default and says why in `problem`.
int clientConnectionCap(const ServerConfigEntries& operatorEntries, std::string& problem);

// The nft script that loads (or replaces) the table for the web port: new TCP connections to
// `port` from an address that already holds `cap` are answered with a reset.
std::string clientCapRuleset(int port, int cap);
// The name of that table: one per port, so that consoles and tests on other ports keep theirs.
std::string clientCapTable(int port);

class ClientCap {
 public:
  ClientCap();
  // The nft program; empty: the firewall is never touched (set() and remove() do nothing).
  void setProgram(const QString& program) { m_program = program; }
  QString program() const { return m_program; }

  // Loads the table for `port` (a cap of 0 removes a table left for that port instead). False,
  // with the reason in `error`, when nft refused (the console is not root) or is missing.
  bool set(int port, int cap, QString& error);
  // Removes the table that set() loaded, if any; true when there was none.
  bool remove(QString& error);

 private:
  bool runNft(const std::string& script, QString& error);

  QString m_program;
  int m_loadedPort = 0;  // the port of the table set() loaded, 0 for none
};

}  // namespace console
