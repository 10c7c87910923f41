// A throw-away copy of the staged tree (console folder with jtweb/ below it) for one test, and
// running its CGI programs directly with a CGI environment.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "tests/support/temp_folder.h"

namespace testsupport {

struct CgiResult {
  int exitCode = -1;
  int status = 0;                              // from the Status header (200 when absent)
  std::map<std::string, std::string> headers;  // names lower-cased; Set-Cookie lines joined by "\n"
  std::string body;
};

struct CgiCall {
  std::string method = "GET";
  std::string query;
  std::string cookie;  // the Cookie header
  std::string contentType;
  std::string body;
  std::string remoteAddr = "127.0.0.1";
  std::map<std::string, std::string> extraEnv;
};

class TempWebRoot {
 public:
  TempWebRoot();  // copies the staged tree
  ~TempWebRoot();
  TempWebRoot(const TempWebRoot&) = delete;
  TempWebRoot& operator=(const TempWebRoot&) = delete;

  const std::string& consoleFolder() const { return m_root; }  // no trailing slash
  std::string webRoot() const { return m_root + "/jtweb"; }
  std::string cgiPath(const std::string& program) const { return webRoot() + "/win32/htdocs/" + program; }
  std::string sessionPath(const std::string& id) const { return webRoot() + "/tmp/jtsess/" + id; }

  // Seals and writes tmp/jtsignal/ident.cache with the four lines of the site configuration.
  void writeIdentCache(const std::string& tuk, const std::string& key, const std::string& srv,
                       const std::string& platform);
  void removeIdentCache();

  // Opens a session file; none when it is missing or does not open.
  std::optional<boost::json::object> readSession(const std::string& id) const;
  // Seals and writes a session file.
  void writeSession(const std::string& id, const boost::json::object& session) const;
  // Stores a new session of participant P0001 ("Ani", code "kode", centre 7, id 42) in state
  // `stt`, running `soalText` until `tfin`; returns its id.
  std::string storeSession(int stt, const std::string& soalText = std::string(),
                           const std::string& address = "10.0.0.5", long long tfin = 0) const;
  // Names of the files in tmp/jtsess that are GUIDs.
  std::vector<std::string> sessionIds() const;

  CgiResult runCgi(const std::string& program, const CgiCall& call) const;

 private:
  TempFolder m_folder;
  std::string m_root;  // the folder's path
};

// Splits a raw CGI output into status, headers and body.
CgiResult parseCgiOutput(const std::string& raw);

// The value of the jtws cookie in a reply's Set-Cookie header ("" when none).
std::string jtwsCookie(const CgiResult& result);

}  // namespace testsupport
