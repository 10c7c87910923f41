// Opens the archive, finds the requested entry in its index and copies it into the reply.
#include "webexec/jtresdata/handler.h"

#include "webexec/jtresdata/archivefile.h"
#include "webexec/jtresdata/archiveindex.h"
#include "webexec/jtresdata/assetname.h"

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
  const auto opened = archive.open(webRoot + "/resdata.bin");
  if (opened == ArchiveStatus::missing)
    return std::nullopt;
  if (opened != ArchiveStatus::ok) {
    log("Cannot open resdata");
    return std::nullopt;
  }

  switch (archive.readIndex()) {
    case ArchiveStatus::ok:
      break;
    case ArchiveStatus::badHeader:
      log("Invalid resdata header");
      return failure(500);
    case ArchiveStatus::shortIndex:
      log("Invalid resdata index: past the end of the file");
      return failure(500);
    default:
      log("Cannot read resdata");
      return failure(500);
  }
  if (!findIndexValue(archive.indexText(), kIndexPage)) {
    log("Invalid resdata");
    return std::nullopt;
  }

  const std::string name = assetName(fdx);
  const auto value = findIndexValue(archive.indexText(), name);
  if (!value)
    return failure(404);
  const auto place = parseEntryPlace(*value);
  if (!place) {
    log("Invalid resdata entry " + name);
    return failure(500);
  }

  AssetReply reply;
  switch (archive.readEntry(*place, reply.body)) {
    case ArchiveStatus::ok:
      break;
    case ArchiveStatus::shortEntry:
      log("Invalid resdata entry " + name + ": past the end of the file");
      return failure(500);
    default:
      log("Cannot read resdata entry " + name);
      return failure(500);
  }
  reply.contentType = std::string(contentTypeFor(name));
  return reply;
}

}  // namespace jtresdata
