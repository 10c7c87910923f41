// What the console does when it switches the web executor on, minus the console: fetch the site
// configuration from the site exam server, seal it into ident.cache and write srv.conf.
#pragma once

#include <string>

namespace demosetup {

struct SetupOptions {
  std::string consoleFolder;  // the staged tree (jtweb/ below it), no trailing slash
  std::string server;         // host:port of the site exam server
  int port = 0;               // lighttpd's port
  std::string bind = "127.0.0.1";
};

// Asks the server for the site configuration (request C1, up to 3 tries) and writes
// jtweb/tmp/jtsignal/ident.cache and srv.conf. False with `error` set when that fails, or when a
// value may not go into its file (then neither file is written).
bool prepareTree(const SetupOptions& options, std::string& error);

}  // namespace demosetup
