// Fetches the site configuration like the console's switch-on and writes the two files it writes.
#include "tools/demo-setup/site_setup.h"

#include "common/file.h"
#include "common/keys.h"
#include "common/site_server.h"
#include "console/core/server_config.h"
#include "console/core/site_identity.h"

#include <boost/json.hpp>

#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

namespace demosetup {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

// Creates or truncates the file, then relies on the stream state after flush: a file that could
// not be opened leaves the stream failed, so flush converts to false and `error` names the path.
bool writeText(const fs::path& path, const std::string& text, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (out.flush()) return true;
  error = "cannot write " + path.string();
  return false;
}

// The site values of the server's ident reply; none when it is unusable.
std::optional<console::SiteIdentity> fetchSite(const std::string& server, std::string& error) {
  // No reply and a reply that is not a JSON object both fall through to the error at the end.
  if (std::optional<json::value> value = common::requestIdent(server); value && value->is_object()) {
    const json::object& site = value->as_object();
    // Yields a member only when it is a JSON string, so a missing member and one of another kind
    // both count as absent; the pointer points into `site` and is good only inside this block.
    const auto text = [&site](const char* name) -> const json::string* {
      const json::value* member = site.if_contains(name);
      return member && member->is_string() ? &member->as_string() : nullptr;
    };
    // All three members are checked before anything is built, so a partial identity is never
    // returned.
    if (!text("nama_tuk") || !text("tuk_key") || !text("cli_platform")) {
      error = "the site exam server's ident reply lacks nama_tuk, tuk_key or cli_platform";
      return std::nullopt;
    }
    // The identity takes nama_tuk, tuk_key, the server address as given, then cli_platform, in
    // that order.
    return console::SiteIdentity{std::string(*text("nama_tuk")), std::string(*text("tuk_key")), server,
                                 std::string(*text("cli_platform"))};
  }
  error = "no usable ident reply from the site exam server at " + server;
  return std::nullopt;
}

}  // namespace

bool prepareTree(const SetupOptions& options, std::string& error) {
  // Every path below sits under jtweb in the console folder; consoleFolder has no trailing slash,
  // so the path operator adds the separator.
  const fs::path webRoot = fs::path(options.consoleFolder) / "jtweb";
  std::error_code fsError;
  // tmp/jtsignal must exist before the two writes at the end; folders that already exist are left
  // as they are.
  for (const char* folder : {"tmp/jtsignal", "tmp/jtsess", "tmp/jtcache", "logs"}) {
    fs::create_directories(webRoot / folder, fsError);
  }

  // The server is asked only after the folders are made; on failure fetchSite has already set
  // `error`.
  const std::optional<console::SiteIdentity> site = fetchSite(options.server, error);
  if (!site) return false;

  // Both texts are made (and their values checked) before either file is written.
  std::string identCache;
  std::string serverConfig;
  try {
    // Any std::exception from loading the key or building either text lands in the catch below.
    identCache = console::identCacheContent(*site, common::loadEnvelopeKeys(webRoot.string()).identCacheKey);
    const std::vector<std::pair<std::string, std::string>> entries = {{"server.bind", "\"" + options.bind + "\""}};
    // buildServerConfig gets the folder with a trailing slash added.
    serverConfig = console::buildServerConfig(options.consoleFolder + "/", options.port, entries);
  } catch (const std::exception& refused) {
    error = refused.what();
    return false;
  }
  // ident.cache is written first; && stops at the first failed write, and `error` names the file
  // that failed.
  return writeText(webRoot / "tmp/jtsignal/ident.cache", identCache, error) &&
         writeText(webRoot / "tmp/jtsignal/srv.conf", serverConfig, error);
}

}  // namespace demosetup
