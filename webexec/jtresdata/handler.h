// The asset program's request handling: one entry of the web root's "resdata.bin" per request.
#pragma once

#include "webexec/shared/cgi_main.h"
#include "webexec/shared/cgi_request.h"
#include "webexec/shared/session_store.h"

#include <functional>
#include <optional>
#include <string>

namespace jtresdata {

// What the program answers: status, Content-Type and the whole body (Content-Length is its size).
struct AssetReply {
  int status = 200;
  std::string contentType = "text/html";
  std::string body;
};

using LogLine = std::function<void(const std::string&)>;

// Answers one request from the archive under `webRoot`; `fdx` is the decoded query field, nullopt
// when the query has none. Nullopt when the program sends no reply
// of its own: no archive (silently), an archive that cannot be opened ("Cannot open resdata"),
// an index without "index.html" ("Invalid resdata"). An unknown name is 404 with an empty body.
// A broken header, index line or an index or entry past the end of the file is 500 with an
// empty body and a log line, never a short body.
std::optional<AssetReply> handleRequest(const std::optional<std::string>& fdx, const std::string& webRoot,
                                        const LogLine& log);

// The program's handler: handleRequest on the request's `fdx` and the store's web root (no session
// is read); without an asset reply of its own, the frame's empty reply.
webexec::HandledRequest handleCgiRequest(const webexec::CgiRequest& request, webexec::SessionStore& store);

}  // namespace jtresdata
