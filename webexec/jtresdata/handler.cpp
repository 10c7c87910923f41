// Opens the archive, finds the requested entry in its index and copies it into the reply.
#include "webexec/jtresdata/handler.h"

#include "webexec/jtresdata/archivefile.h"
#include "webexec/jtresdata/archiveindex.h"
#include "webexec/jtresdata/assetname.h"

#include "common/log.h"

namespace jtresdata {
namespace {

AssetReply failure(int status) {
  AssetReply reply;
  reply.status = status;
  return reply;
}

}  // namespace

std::optional<AssetReply> handleRequest(const std::optional<std::string>& fdx, const std::string& webRoot,
                                        const LogLine& log) {
  ArchiveFile archive;
  std::error_code error;
  archive.open(webRoot + "/resdata.bin", error);
  // A missing archive counts as no error: no log line and no reply.
  if (error == ArchiveError::Missing)
    return std::nullopt;
  if (error) {
    log("Cannot open resdata");
    return std::nullopt;
  }

  archive.readIndex(error);
  // Each read failure is logged with its own message and answered with status 500.
  if (error == ArchiveError::BadHeader) {
    log("Invalid resdata header");
    return failure(500);
  }
  if (error == ArchiveError::ShortIndex) {
    log("Invalid resdata index: past the end of the file");
    return failure(500);
  }
  if (error) {
    log("Cannot read resdata");
    return failure(500);
  }
  // An index without the index page counts as no archive at all: logged, but no reply, as for a
  // missing file.
  if (!findIndexValue(archive.indexText(), kIndexPage)) {
    log("Invalid resdata");
    return std::nullopt;
  }

  const std::string name = assetName(fdx);
  const auto value = findIndexValue(archive.indexText(), name);
  // An unknown name is an ordinary 404 and is not logged.
  if (!value)
    return failure(404);
  const auto place = parseEntryPlace(*value);
  if (!place) {
    log("Invalid resdata entry " + name);
    return failure(500);
  }

  AssetReply reply;
  reply.body = archive.readEntry(*place, error);
  if (error == ArchiveError::ShortEntry) {
    log("Invalid resdata entry " + name + ": past the end of the file");
    return failure(500);
  }
  if (error) {
    log("Cannot read resdata entry " + name);
    return failure(500);
  }
  // The type comes from the lower-cased name, so "LOGO.PNG" in the query is served as image/png.
  reply.contentType = std::string(contentTypeFor(name));
  return reply;
}

webexec::HandledRequest handleCgiRequest(const webexec::CgiRequest& request, webexec::SessionStore& store) {
  std::optional<std::string> fdx;
  // An absent fdx stays nullopt, which assetName turns into the index page.
  if (const std::string* value = request.query.find("fdx")) fdx = *value;
  webexec::HandledRequest handled;
  // When handleRequest gives nullopt, handled is returned without any reply field set here.
  if (auto asset = handleRequest(fdx, store.webRoot(), common::doLog)) {
    handled.reply.status = asset->status;
    handled.reply.contentType = std::move(asset->contentType);
    handled.reply.body = std::move(asset->body);
  }
  return handled;
}

}  // namespace jtresdata
