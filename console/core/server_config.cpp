// srv.conf: modules, folders, CGI assignment and the rewrites that give the web executor its URLs.
#include "console/core/server_config.h"

#include <QString>

#include <algorithm>
#include <stdexcept>

#include "common/line_value.h"
#include "console/core/httpd_settings.h"

namespace console {

namespace {
// Builds the srv.conf text for lighttpd. The console folder is checked for length and characters,
// and every operator entry must pass httpdEntryProblem before any text is built, so any refusal
// throws and no partial config is returned. The fixed lines place the server, log, temp and
// certificate folders below the console folder. They also set the port, run .cgi files as programs
// and rewrite the web executor's URLs to its CGI programs. The operator's entries follow verbatim,
// and every line ends in CR LF.
constexpr std::size_t kLongestFolder = 4096;  // PATH_MAX
}  // namespace

std::string buildServerConfig(const std::string& consoleFolder, int port,
                              const std::vector<std::pair<std::string, std::string>>& httpdEntries) {
  // The folder stands inside double quotes, each entry on a line of its own.
  common::checkLineValue("srv.conf", "the console folder", consoleFolder, kLongestFolder);
  // A double quote would close the quoted folder strings below and let the rest of the path be
  // read as configuration.
  if (consoleFolder.find('"') != std::string::npos)
    throw common::LineValueError("srv.conf", "the console folder", common::LineValueFault::Quote);
  for (const auto& [key, value] : httpdEntries) {
    // All entries are checked before any text is made, so one refused entry rejects the whole
    // config.
    const QString problem = httpdEntryProblem(QString::fromStdString(key), QString::fromStdString(value));
    if (!problem.isEmpty())
      throw std::invalid_argument("srv.conf: the directive " + common::printable(key) + " is refused: " +
                                  problem.toStdString());
  }
  std::string base = consoleFolder;
  // Backslashes are replaced after the checks: "C:\q\" becomes "C:/q/".
  std::replace(base.begin(), base.end(), '\\', '/');
  // The folder is expected to end with a separator: base "/opt/q/" and "jtweb/win32" give
  // "/opt/q/jtweb/win32" in double quotes.
  const auto quoted = [&base](const char* relative) { return "\"" + base + relative + "\""; };
  // lighttpd only takes rewrite targets that begin with "/".
  const std::vector<std::string> lines = {
      R"(server.modules = ("mod_access","mod_accesslog","mod_cgi","mod_rewrite","mod_status","mod_extforward"))",
      "var.server_root = " + quoted("jtweb/win32"),
      "var.log_root = " + quoted("jtweb/logs"),
      "var.temp_dir = " + quoted("jtweb/tmp"),
      "var.cert_dir = " + quoted("jtweb/cert"),
      R"(include server_root + "/../conf/mimetype.conf")",
      R"(server.document-root = server_root + "/htdocs")",
      "server.upload-dirs = ( temp_dir )",
      R"(index-file.names = ( "jtresdata.cgi" ))",
      R"(server.event-handler = "libev")",
      R"(url.access-deny = ( "~", ".inc", ".res" ))",
      R"($HTTP["url"] =~ "\.pdf$" {server.range-requests = "disable"})",
      R"(static-file.exclude-extensions = ( ".cgi" ))",
      "server.port = " + std::to_string(port),
      R"(cgi.assign = (".cgi" => ""))",
      R"(status.status-url = "/server-status")",
      R"(status.config-url = "/server-config")",
      R"(url.rewrite-once = (".?mod=(.*)$" => "/jtproc.cgi/?mod=$1", "assets/(.*)$" => "/jtresdata.cgi/?fdx=assets/$1", )"
      R"("css/(.*)$" => "/jtresdata.cgi/?fdx=css/$1", "images/(.*)$" => "/jtresdata.cgi/?fdx=images/$1", )"
      R"("js/(.*)$" => "/jtresdata.cgi/?fdx=js/$1", "resource/(.*)$" => "/jtresource.cgi/?fdx=$1"))",
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  // Operator entries come after every fixed line, with key and value joined by " = " exactly as
  // given.
  for (const auto& [key, value] : httpdEntries) text += key + " = " + value + "\r\n";
  return text;
}

}  // namespace console
