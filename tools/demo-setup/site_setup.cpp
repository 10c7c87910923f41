// Fetches the site configuration like the console's switch-on and writes the two files it writes.
#include "tools/demo-setup/site_setup.h"

#include "common/envelope.h"
#include "common/file.h"
#include "common/site_server.h"
#include "common/keys.h"
#include "console/core/server_config.h"

#include <boost/json.hpp>

#include <filesystem>
#include <fstream>

namespace demosetup {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

bool writeText(const fs::path& path, const std::string& text, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (out.flush()) return true;
  error = "cannot write " + path.string();
  return false;
}

// The four lines of the site configuration from the server's ident reply; empty when unusable.
std::string fetchSiteLines(const std::string& server, std::string& error) {
  if (std::optional<json::value> value = common::requestIdent(server); value && value->is_object()) {
    const json::object& site = value->as_object();
    const auto text = [&site](const char* name) -> const json::string* {
      const json::value* member = site.if_contains(name);
      return member && member->is_string() ? &member->as_string() : nullptr;
    };
    if (!text("nama_tuk") || !text("tuk_key") || !text("cli_platform")) {
      error = "the site exam server's ident reply lacks nama_tuk, tuk_key or cli_platform";
      return std::string();
    }
    return "tuk=" + std::string(*text("nama_tuk")) + "\r\nkey=" + std::string(*text("tuk_key")) + "\r\nsrv=" +
           server + "\r\nplatform=" + std::string(*text("cli_platform")) + "\r\n";
  }
  error = "no usable ident reply from the site exam server at " + server;
  return std::string();
}

}  // namespace

bool prepareTree(const SetupOptions& options, std::string& error) {
  const fs::path webRoot = fs::path(options.consoleFolder) / "jtweb";
  std::error_code fsError;
  for (const char* folder : {"tmp/jtsignal", "tmp/jtsess", "tmp/jtcache", "logs"}) {
    fs::create_directories(webRoot / folder, fsError);
  }

  const std::string server = options.server;
  const std::string lines = fetchSiteLines(server, error);
  if (lines.empty()) return false;

  std::string sealed;
  if (!common::getStrTranscode(lines, common::loadEnvelopeKeys(webRoot.string()).identCacheKey, true, sealed)) {
    error = "cannot seal the site configuration";
    return false;
  }
  if (!writeText(webRoot / "tmp/jtsignal/ident.cache", sealed + "\r\n", error)) return false;

  const std::vector<std::pair<std::string, std::string>> entries = {{"server.bind", "\"" + options.bind + "\""}};
  return writeText(webRoot / "tmp/jtsignal/srv.conf",
                   console::buildServerConfig(options.consoleFolder + "/", options.port, entries), error);
}

}  // namespace demosetup
